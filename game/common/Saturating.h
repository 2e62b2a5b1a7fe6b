#pragma once
// Counts that only grow (diamonds, the level number) stop at the largest int instead of wrapping
// round to a negative number.

#include <cstdint>
#include <limits>

/// a + b, held within the range of a 32-bit int.
[[nodiscard]] constexpr std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}
