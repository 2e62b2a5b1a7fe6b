/*
 * Draws go through one generator shared by the process, and separate pure functions map each raw
 * output into a range. The mapping can thus be checked for a chosen output without touching the
 * sequence.
 */
#include "engine/services/Random.h"

#include <algorithm>

#include <pcg_random.hpp>

namespace qf {
namespace {

pcg32& generator() {
  static pcg32 g(0u);
  return g;
}

}  // namespace

void Random::initState(std::int32_t seed) {
  generator().seed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)));
}

std::uint32_t Random::nextUInt32() { return generator()(); }

std::int32_t Random::mapInt(std::uint32_t r, std::int32_t min, std::int32_t max) {
  if (max <= min) return min;
  // Widened before subtracting because the full int range spans 4294967295, which overflows 32
  // bits.
  const auto width = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min));
  const std::uint64_t offset = (static_cast<std::uint64_t>(r) * width) >> 32;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

float Random::mapFloat(std::uint32_t r, float min, float max) {
  const double u = static_cast<double>(r) / 4294967295.0;
  const double lo = min;
  const double v = lo + (static_cast<double>(max) - lo) * u;
  const auto f = static_cast<float>(v);
  // Rounding to float can step past a bound. std::clamp needs ordered bounds, hence min and max
  // for a reversed range.
  return std::clamp(f, std::min(min, max), std::max(min, max));
}

std::int32_t Random::range(std::int32_t min, std::int32_t max) { return mapInt(nextUInt32(), min, max); }

float Random::range(float min, float max) { return mapFloat(nextUInt32(), min, max); }

}  // namespace qf
