#!/usr/bin/env bash
# Installs what the web build needs on a Debian machine: the emscripten toolchain, Chromium for the
# browser tests, and the Debian source packages of the libraries the game links (built for wasm by
# scripts/web-libs.sh). Idempotent: with everything present it prints nothing and returns at once.
#
#   scripts/web-deps.sh SRC_DIR     unpacks the source packages under SRC_DIR
set -euo pipefail
src_dir=${1:?usage: web-deps.sh SRC_DIR}

packages=(emscripten node-acorn chromium dpkg-dev)
# A machine with its own Node.js (and npm) keeps it; otherwise Debian's.
command -v npm >/dev/null || packages+=(nodejs npm)
sources=(libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer freetype bullet sqlitecpp)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=900 "$@"; }

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
updated=no
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-deps: installing ${missing[*]}"
  apt_get update -qq
  updated=yes
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source packages come from the same archive and suites the machine installs from.
mkdir -p "$src_dir"
need_sources=no
for s in "${sources[@]}"; do
  compgen -G "$src_dir/$s-[0-9]*/" >/dev/null || need_sources=yes
done
[ "$need_sources" = no ] && exit 0

list=/etc/apt/sources.list.d/quillfen-src.sources
if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
  archive=$(grep -rhs "^URIs:" /etc/apt/sources.list.d/debian.sources | head -1 | awk '{print $2}')
  archive=${archive:-http://deb.debian.org/debian}
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "web-deps: adding deb-src for $archive $codename"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$archive" "$codename" "$codename" | $sudo tee "$list" >/dev/null
  updated=no
fi
[ "$updated" = yes ] || apt_get update -qq
echo "web-deps: fetching sources ${sources[*]}"
(cd "$src_dir" && apt-get source -qq "${sources[@]}" >/dev/null 2>&1 || apt-get source "${sources[@]}")
