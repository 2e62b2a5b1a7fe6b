/*
 * Reports a failed check on stderr, then aborts.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace qf {

void assertFailed(std::string_view condition, std::string_view message, const char* file, int line) {
  // A string_view need not be zero-terminated, so %.*s gets its length.
  std::fprintf(stderr, "%s:%d: assertion failed: %.*s (%.*s)\n", file, line, static_cast<int>(condition.size()),
               condition.data(), static_cast<int>(message.size()), message.data());
  std::abort();
}

}  // namespace qf
