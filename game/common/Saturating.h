#pragma once
// Counts that only grow (diamonds, the level number) stop at the largest int instead of wrapping
// round to a negative number.

#include <cstdint>
#include <limits>

/// `v` cut toward zero, held within the range of a 32-bit int (NaN gives 0).
[[nodiscard]] constexpr std::int32_t saturatingInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

/// a + b, held within the range of a 32-bit int.
[[nodiscard]] constexpr std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}
