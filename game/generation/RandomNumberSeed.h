#pragma once
// RandomNumberSeed: reseed the shared generator, then draw once.
//
// The colour wall picks its colour with these, so the pick depends on the seed alone whatever
// was drawn before. After a call the shared generator stays in the state that follows that one
// draw: a later unseeded draw anywhere continues from there.

#include <cstdint>

#include "engine/core/Behaviour.h"

class RandomNumberSeed : public qf::Behaviour {
 public:
  /// Reseeds the shared generator with `seed` and returns one integer from [min, max)
  /// (min when max <= min, which no caller asks for).
  static std::int32_t generateRandomInt(std::int32_t seed, std::int32_t min, std::int32_t max);
  /// Reseeds the shared generator with `seed` and returns one float from [min, max], both ends
  /// included.
  static float generateRandomFloat(std::int32_t seed, float min, float max);
};
