# Warnings and sanitizer settings for project code (not for third-party headers).
add_library(qf_options INTERFACE)
target_compile_options(qf_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 reports false -Wrestrict/-Wstringop-overflow positives inside libstdc++'s string code at
# -O2 and above (GCC bug 105329); they say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qf_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(QF_WERROR)
  target_compile_options(qf_options INTERFACE -Werror)
endif()

# Declares one library of the project: qf_library(NAME DIR [DEPS ...]).
# Sources are the .cpp files of DIR; headers are included as "folder/File.h" from the repo root.
function(qf_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE qf_options)
endfunction()
