/*
 * Reseeds the shared generator before each draw, so equal arguments give equal results.
 */
#include "game/generation/RandomNumberSeed.h"

#include "engine/services/Random.h"

std::int32_t RandomNumberSeed::generateRandomInt(std::int32_t seed, std::int32_t min, std::int32_t max) {
  qf::Random::initState(seed);
  return qf::Random::range(min, max);
}

float RandomNumberSeed::generateRandomFloat(std::int32_t seed, float min, float max) {
  qf::Random::initState(seed);
  // Float arguments select the overload that can return max itself.
  return qf::Random::range(min, max);
}
