#pragma once
// What the web build's tests cannot do: they run as wasm under node, one program without
// processes of its own (no fork, and the program is no executable file to start), without
// threads (SDL's dummy audio output plays on one) and without users to switch between. A test
// that needs one of these says so here and is skipped there, with its reason in the log; on
// the desktop it runs as always.
//
//   TEST(Store, SurvivesAKilledWriter) { QF_SKIP_ON_WEB("it forks writer processes"); ... }

#include <gtest/gtest.h>

#if defined(__EMSCRIPTEN__)
#define QF_SKIP_ON_WEB(why) GTEST_SKIP() << "not in the web build: " << (why)
#else
#define QF_SKIP_ON_WEB(why) static_cast<void>(0)
#endif
