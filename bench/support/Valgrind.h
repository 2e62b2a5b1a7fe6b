#pragma once
// Instruction counts for scripts/bench-instructions. Under
// `valgrind --tool=callgrind --collect-atstart=no` only the regions between two
// QF_PROFILE_TOGGLE() calls are counted (the timed regions). Repetitions only repeat the same
// frames, and callgrind counts the same each time, so under valgrind a case runs once:
// `repetitions(n)`. Without valgrind's headers these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QF_PROFILE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define QF_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define QF_PROFILE_TOGGLE() ((void)0)
#define QF_UNDER_VALGRIND() false
#endif

namespace qf::bench {

/// Repetitions of a case: `n` natively, 1 under valgrind.
inline int repetitions(int n) { return QF_UNDER_VALGRIND() ? 1 : n; }

}  // namespace qf::bench
