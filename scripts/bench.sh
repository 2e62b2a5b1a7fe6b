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
exit $status
