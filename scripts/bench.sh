#!/usr/bin/env bash
# Runs every benchmark of a build (bench/<layer>/*_bench) and prints their tables.
# Benchmarks named *_gl_bench need a GL context and run under a virtual display.
# Usage: scripts/bench.sh BUILD_DIR [extra Google Benchmark flags]
set -euo pipefail
build="${1:?usage: scripts/bench.sh BUILD_DIR}"
shift
here="$(cd "$(dirname "$0")" && pwd)"
status=0
while IFS= read -r exe; do
  echo "== $(basename "$exe")"
  case "$exe" in
    *_gl_bench) "$here/xvfb-exec.sh" "$exe" "$@" || status=1 ;;
    *) "$exe" "$@" || status=1 ;;
  esac
done < <(find "$build/bench" -type f -name '*_bench' -perm -u+x | sort)
# The whole game over many levels in one process: real time and memory (flat after the first ten).
if [ -x "$build/app/quillfen" ]; then
  echo "== autoplay, levels 1..200 in one process"
  "$build/app/quillfen" --headless --autoplay --levels 1..200 2>/dev/null | /usr/bin/python3 -c '
import json, sys
rows = [json.loads(l) for l in sys.stdin]
levels = [r for r in rows if not r.get("summary")]
s = rows[-1]
print("simulated time / wall time: %.0fx (goal >= 100x)" % s["simulatedPerWallSecond"])
for key, what in (("heapKiB", "heap in use"), ("rssKiB", "resident memory")):
    after10 = [r[key] for r in levels if r["level"] > 10]
    base = next(r[key] for r in levels if r["level"] >= 10)
    print("%s at level 10: %d KiB; after: %d..%d KiB, growth %+d KiB (goal within 1024)"
          % (what, base, min(after10), max(after10), max(after10) - base))' || status=1
fi
exit $status
