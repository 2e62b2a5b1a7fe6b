#!/usr/bin/env bash
# Runs every benchmark of a build (bench/<layer>/*_bench) and prints their tables.
# Benchmarks named *_gl_bench need a GL context and run under a virtual display.
# Fails (status 1) when any benchmark errors (a case that calls SkipWithError: the benchmark's
# own status) or a scenario does not reach its end; the last lines name what failed.
# Usage: scripts/bench.sh BUILD_DIR [extra Google Benchmark flags]
set -euo pipefail
build="${1:?usage: scripts/bench.sh BUILD_DIR}"
shift
here="$(cd "$(dirname "$0")" && pwd)"
failed=()
fail() { failed+=("$1"); echo "FAILED: $1" >&2; }
while IFS= read -r exe; do
  echo "== $(basename "$exe")"
  case "$exe" in
    *_gl_bench) "$here/xvfb-exec.sh" "$exe" "$@" || fail "$(basename "$exe")" ;;
    *) "$exe" "$@" || fail "$(basename "$exe")" ;;
  esac
done < <(find "$build/bench" -type f -name '*_bench' -perm -u+x | sort)
# The whole game over many levels in one process: real time and memory (flat after the first ten).
if [ -x "$build/app/quillfen" ]; then
  echo "== autoplay, levels 1..200 in one process"
  "$build/app/quillfen" --headless --autoplay --levels 1..200 2>/dev/null | /usr/bin/python3 -c '
import json, sys
rows = [json.loads(l) for l in sys.stdin]
levels = [r for r in rows if not r.get("summary")]
s = rows[-1] if rows else {}
ended = {r["level"] for r in levels if r["result"] in ("completed", "skipped")}
if not s.get("summary") or ended != set(range(1, 201)):
    sys.exit("the session did not end: levels %d of 200 ended, summary %s" % (len(ended), "present" if s.get("summary") else "missing"))
print("simulated time / wall time: %.0fx (goal >= 1000x)" % s["simulatedPerWallSecond"])
for key, what in (("heapKiB", "heap in use"), ("rssKiB", "resident memory")):
    after10 = [r[key] for r in levels if r["level"] > 10]
    base = next(r[key] for r in levels if r["level"] >= 10)
    print("%s at level 10: %d KiB; after: %d..%d KiB, growth %+d KiB (goal within 1024)"
          % (what, base, min(after10), max(after10), max(after10) - base))' || fail "autoplay, levels 1..200"
fi
# The real game scene drawn by Mesa's software renderer (llvmpipe) on two cores, in a
# 432 x 936 frame: frames per second at the densest tenth of the frames, the worst frame and
# the draw calls; then the draw calls of 26 levels, counted headless.
if [ -x "$build/app/quillfen" ]; then
  echo "== the game drawn by llvmpipe on two cores, 432 x 936, level 3 autoplayed"
  LP_NUM_THREADS=2 QF_FORCE_XVFB=1 taskset -c 0,1 "$here/xvfb-exec.sh" "$build/app/quillfen" --no-audio --screen 540x1170 \
    --level 3 --autoplay --frames 1500 --stats 2>/dev/null | grep '"stats"' | /usr/bin/python3 -c '
import json, sys
s = json.load(sys.stdin)["stats"]
print("densest frames: %.0f fps (goal >= 120), worst of them %.1f ms; all frames: mean %.2f ms, p99 %.1f ms, worst %.1f ms, %d over 16 ms (goal 0)"
      % (s["densestFps"], s["densestMaxMs"], s["meanMs"], s["p99Ms"], s["maxMs"], s["over16Ms"]))
print("draw calls: at most %d a frame (goal <= 40)" % s["drawCallsMax"])' || fail "the game drawn by llvmpipe"
  echo "== draw calls of levels 1..26 (headless, every frame's draw list built)"
  "$build/app/quillfen" --headless --autoplay --levels 1..26 --stats 2>/dev/null | grep '"stats"' | /usr/bin/python3 -c '
import json, sys
s = json.load(sys.stdin)["stats"]
levels = s["drawCallsByLevel"]
print("most draw calls in a frame, per level: %s (goal <= 40 on every level)" % " ".join("%s:%d" % (k, v[1]) for k, v in levels.items()))
r = s["running"]
print("while running: %d..%d instances drawn (whole track to its end), %d..%d draw calls" % (r["instances"][0], r["instances"][1], r["drawCalls"][0], r["drawCalls"][1]))' || fail "draw calls of levels 1..26"
fi
# Startup to the first frame in a window, phase by phase, and the game's own part of it.
if [ -x "$build/app/quillfen" ]; then
  echo "== startup to the first frame"
  "$here/startup-time" --binary "$build/app/quillfen" --runs 5 || fail "startup to the first frame"
fi
if [ ${#failed[@]} -gt 0 ]; then
  printf 'make bench FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
