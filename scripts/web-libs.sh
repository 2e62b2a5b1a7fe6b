#!/usr/bin/env bash
# Builds the libraries the game links as static wasm libraries into one prefix, from the Debian
# source packages scripts/web-deps.sh unpacked. Each library is configured with only what the game
# uses (SDL2 without joysticks or haptics, SDL2_mixer with WAV only, SDL2_image with PNG saving
# only, FreeType without its optional codecs, Bullet's collision and dynamics), so a fresh CI machine
# builds the prefix in minutes. A library is rebuilt only when its source version changes: the
# prefix keeps one stamp per library naming the source folder it was built from.
#
#   scripts/web-libs.sh SRC_DIR PREFIX [JOBS]
set -euo pipefail
src_dir=$(realpath "${1:?usage: web-libs.sh SRC_DIR PREFIX [JOBS]}")
prefix=$(realpath -m "${2:?usage: web-libs.sh SRC_DIR PREFIX [JOBS]}")
jobs=${3:-4}
work="$prefix.build"
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/stamps" "$work"

# Debian's emcc runs its JS optimizer with acorn from Debian's own node module folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export EMCC_SKIP_SANITY_CHECK=1

# Feature checks are compiled, not linked: every check would otherwise be a full emcc link (a
# JS file generated per check), which made SDL2's configure take minutes. emscripten's libc has
# what the checks look for, and the game's own link finds anything missing.
common=(-G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
        -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2")

# build NAME SOURCE_GLOB [CMAKE_ARGS...]: configures, builds and installs one library once.
build() {
  local name=$1 glob=$2; shift 2
  local dir
  dir=$(compgen -G "$src_dir/$glob" | head -1) || { echo "web-libs: no source for $name in $src_dir" >&2; exit 1; }
  local version
  version=$(basename "$dir")
  if [ "$(cat "$prefix/stamps/$name" 2>/dev/null)" = "$version" ]; then return; fi
  echo "web-libs: building $version"
  local start=$SECONDS
  rm -rf "$work/$name"
  emcmake cmake -S "$dir" -B "$work/$name" "${common[@]}" "$@" > "$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j "$jobs" >> "$work/$name.log" 2>&1 &&
    cmake --install "$work/$name" >> "$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log"; echo "web-libs: $name failed (log: $work/$name.log)" >&2; exit 1; }
  echo "$version" > "$prefix/stamps/$name"
  echo "web-libs: $name took $((SECONDS - start)) s"
}

build sdl2 'libsdl2-[0-9]*/' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_CCACHE=OFF -DSDL_DISKAUDIO=OFF
build freetype 'freetype-[0-9]*/' -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2_ttf 'libsdl2-ttf-[0-9]*/' -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
image_formats=(AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV)
build sdl2_image 'libsdl2-image-[0-9]*/' -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON  \
  $(printf -- '-DSDL2IMAGE_%s=OFF ' "${image_formats[@]}")
build sdl2_mixer 'libsdl2-mixer-[0-9]*/' -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
build bullet 'bullet-[0-9]*/' -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET_ROBOTICS_EXTRA=OFF -DBUILD_BULLET_ROBOTICS_GUI_EXTRA=OFF
# SQLiteCpp with the SQLite amalgamation it ships; one thread and no extension loading on the web.
build sqlitecpp 'sqlitecpp-[0-9]*/' -DSQLITECPP_INTERNAL_SQLITE=ON -DSQLITECPP_RUN_CPPLINT=OFF \
  -DSQLITECPP_RUN_CPPCHECK=OFF -DSQLITECPP_BUILD_TESTS=OFF -DSQLITECPP_BUILD_EXAMPLES=OFF \
  -DSQLITE_OMIT_LOAD_EXTENSION=ON -DSQLITECPP_USE_STACK_PROTECTION=OFF \
  -DCMAKE_C_FLAGS="-O2 -DSQLITE_THREADSAFE=0"
# GoogleTest for the unit tests that run as wasm under node (Debian ships its source).
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
ln -sfn /usr/src/googletest "$src_dir/googletest-$gtest_version"
build gtest 'googletest*/' -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS="-O2 -fexceptions"

# Header-only libraries are the Debian packages' own headers, linked in one by one (the whole of
# /usr/include would put the desktop's system headers in front of emscripten's).
for h in glm nlohmann CLI fmt spdlog tweeny pcg_random.hpp pcg_extras.hpp pcg_uint128.hpp; do
  [ -e "/usr/include/$h" ] && ln -sfn "/usr/include/$h" "$prefix/include/$h"
done
