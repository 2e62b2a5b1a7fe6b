#!/usr/bin/env bash
# Builds the web version with emscripten into build/wasm and assembles the page in build/web:
# index.html, quillfen.js/.wasm/.data (the preloaded assets), the manifest, the icon and the
# service worker, whose cache is named after the content so that a new build replaces the old.
#
#   scripts/web-build.sh PREFIX [JOBS] [TARGET...]   (default target: quillfen; "all": tests too)
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath "${1:?usage: web-build.sh PREFIX [JOBS] [TARGET...]}")
jobs=${2:-4}
shift $(( $# >= 2 ? 2 : $# ))
targets=("${@:-quillfen}")
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export EMCC_SKIP_SANITY_CHECK=1

if [ ! -f build/wasm/CMakeCache.txt ] || [ CMakeLists.txt -nt build/wasm/CMakeCache.txt ]; then
  emcmake cmake -S . -B build/wasm -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQF_WEB_PREFIX="$prefix" \
    -DQF_WERROR="${WERROR:-OFF}" -DQF_BUILD_BENCH=OFF > build/wasm.configure.log 2>&1 ||
    { cat build/wasm.configure.log; exit 1; }
fi
cmake --build build/wasm -j "$jobs" --target "${targets[@]}"

page=build/web
mkdir -p "$page"
cp build/wasm/app/quillfen.js build/wasm/app/quillfen.wasm build/wasm/app/quillfen.data "$page/"
cp web/index.html web/manifest.webmanifest web/icon.svg web/icon-192.png web/icon-512.png "$page/"
version=$(cat "$page"/quillfen.* web/index.html web/sw.js | sha256sum | cut -c1-12)
sed "s/@BUILD_VERSION@/$version/" web/sw.js > "$page/sw.js"
