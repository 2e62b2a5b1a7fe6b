# The web build's dependencies: the same libraries as on the desktop, built for wasm from Debian's
# source packages into one prefix by scripts/web-libs.sh (QF_WEB_PREFIX), under the target names
# cmake/Dependencies.cmake gives them, so the rest of the build does not know the difference.
# Header-only libraries are the Debian packages' headers, linked into the prefix.
set(QF_WEB_PREFIX "" CACHE PATH "Prefix of the wasm libraries (scripts/web-libs.sh)")
if(NOT EXISTS "${QF_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "QF_WEB_PREFIX (${QF_WEB_PREFIX}) holds no wasm libraries; `make web` builds them")
endif()
set(web_include "${QF_WEB_PREFIX}/include")
set(web_lib "${QF_WEB_PREFIX}/lib")

# qf_web_library(TARGET [INCLUDES dirs...] [LIBS archives...] [DEFINES defs...])
function(qf_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(dirs "${web_include}")
  foreach(d ${ARG_INCLUDES})
    list(PREPEND dirs "${web_include}/${d}")
  endforeach()
  set(libs "")
  foreach(l ${ARG_LIBS})
    list(APPEND libs "${web_lib}/lib${l}.a")
  endforeach()
  # The prefix comes before emscripten's sysroot: its SDL/ folder is the old SDL 1.2 emulation.
  target_include_directories(${target} SYSTEM BEFORE INTERFACE ${dirs})
  target_link_libraries(${target} INTERFACE ${libs})
  target_compile_definitions(${target} INTERFACE ${ARG_DEFINES})
endfunction()

qf_web_library(glm::glm)
qf_web_library(fmt::fmt DEFINES FMT_HEADER_ONLY)
qf_web_library(spdlog::spdlog)
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
qf_web_library(nlohmann_json::nlohmann_json)
qf_web_library(CLI11::CLI11)
qf_web_library(SQLiteCpp LIBS SQLiteCpp sqlite3)
qf_web_library(Bullet::Bullet INCLUDES bullet LIBS BulletDynamics BulletCollision LinearMath)
qf_web_library(GTest::gtest LIBS gtest)
qf_web_library(GTest::gmock LIBS gmock)
target_link_libraries(GTest::gmock INTERFACE GTest::gtest)
qf_web_library(PkgConfig::SDL2 INCLUDES SDL2 LIBS SDL2)
qf_web_library(PkgConfig::SDL2_TTF INCLUDES SDL2 LIBS SDL2_ttf freetype)
qf_web_library(PkgConfig::SDL2_IMAGE INCLUDES SDL2 LIBS SDL2_image)
qf_web_library(PkgConfig::SDL2_MIXER INCLUDES SDL2 LIBS SDL2_mixer)
# GL comes from emscripten (WebGL2 through its GL ES 3 headers); no loader is needed.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set(TWEENY_INCLUDE_DIR "${web_include}/tweeny")
set(PCG_INCLUDE_DIR "${web_include}")

# Every object of the web build: C++ exceptions on (the libraries and the loaders use them).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Tests run under node; emscripten 3.1.6's loader tries fetch() on a file path under a current
# node unless node's own fetch is off.
find_program(QF_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QF_NODE};--no-experimental-fetch")
