#!/usr/bin/env bash
# Installs the Debian packages Quillfen builds and tests with. Idempotent: when everything is
# already present it prints nothing and returns at once; `apt-get update` runs only when
# something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbullet-dev libglm-dev libtweeny-dev libpcg-cpp-dev
  libsqlitecpp-dev libsqlite3-dev sqlite3
  nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libegl1 libgles2
  python3-matplotlib parallel clang  # parallel: scripts/balance-report
  valgrind  # scripts/bench-instructions (callgrind) and bench/support/Valgrind.h
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
apt=(apt-get -o DPkg::Lock::Timeout=900)
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps: installing needs root, and sudo is not installed; as root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  apt=(sudo "${apt[@]}")
fi
export DEBIAN_FRONTEND=noninteractive
# apt's output is kept and shown whole when a step fails: its last line alone rarely says why.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
  if ! "$@" >"$log" 2>&1; then
    echo "deps: '$*' failed:" >&2
    cat "$log" >&2
    exit 1
  fi
}
run "${apt[@]}" update -qq
run "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
echo "deps: done"
