#pragma once
// Seed arithmetic: every seed of the level generator is a product or sum of the level number and
// counters, taken in 32-bit two's complement. The level number may be anything a saved value can
// hold (negative, INT_MIN, INT_MAX), so the arithmetic wraps through uint32_t and never overflows
// a signed int. Converting back to int32_t is modular (C++20).

#include <cstdint>

namespace seed {

/// a * b, wrapping modulo 2^32.
constexpr std::int32_t mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
/// a + b, wrapping modulo 2^32.
constexpr std::int32_t add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
/// a - b, wrapping modulo 2^32.
constexpr std::int32_t sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace seed
