#pragma once
// The OpenGL ES 3.0 API for the renderer's GL files: through libepoxy on the desktop (which
// loads the functions from whatever GL the system has), and emscripten's GL ES 3 headers in a
// web page, where the functions are WebGL2's and need no loading.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
