#pragma once
// Programming-error checks. A failed check is a bug in the code, never bad content: it prints
// what was expected and where, then aborts (also in release builds, so bugs are never silent).

#include <string_view>

namespace qf {

/// Prints the failed condition, the message and the source location to stderr, then aborts.
[[noreturn]] void assertFailed(std::string_view condition, std::string_view message, const char* file, int line);

}  // namespace qf

/// Checks a condition that only a programming error can break. (The place comes from __FILE__
/// and __LINE__: std::source_location is not usable with every compiler of the phone toolchains.)
#define QF_ASSERT(cond, msg)                                                    \
  do {                                                                          \
    if (!(cond)) [[unlikely]] ::qf::assertFailed(#cond, (msg), __FILE__, __LINE__); \
  } while (false)
