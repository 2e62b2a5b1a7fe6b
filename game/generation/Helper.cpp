/*
 * Converts cells to flat indices and back in both numberings; each inverse divides first and gets
 * the other coordinate by subtracting the whole part.
 */
#include "game/generation/Helper.h"

#include "engine/core/Assert.h"
#include "game/generation/SeedMath.h"

std::int32_t Helper::GetFlatIndexWithCoords(glm::ivec2 cellIndex, std::int32_t height) {
  return seed::add(seed::mul(cellIndex.x, height), cellIndex.y);
}

glm::ivec2 Helper::GetCoordsWithFlatIndex(std::int32_t flatIndex, std::int32_t height) {
  QF_ASSERT(height != 0, "grid height must not be 0");
  // INT_MIN / -1 is the one quotient that does not fit; a grid never has a negative height.
  QF_ASSERT(height > 0, "grid height must be positive");
  // With height 21, flat index 50 gives x = 2 and y = 50 - 42 = 8.
  const std::int32_t x = flatIndex / height;
  return {x, seed::sub(flatIndex, seed::mul(x, height))};
}

std::int32_t Helper::GetFlatIndexWithCoordsOther(glm::ivec2 cellIndex, std::int32_t width) {
  return seed::add(seed::mul(cellIndex.y, width), cellIndex.x);
}

glm::ivec2 Helper::GetCoordsWithFlatIndexOther(std::int32_t flatIndex, std::int32_t width) {
  QF_ASSERT(width > 0, "grid width must be positive");
  // With width 9, flat index 50 gives y = 5 and x = 50 - 45 = 5.
  const std::int32_t y = flatIndex / width;
  return {seed::sub(flatIndex, seed::mul(y, width)), y};
}
