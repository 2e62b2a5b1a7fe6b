/*
 * Turns draw indices and colours into table entries, asserting the range before each lookup.
 */
#include "game/common/ColorWallType.h"

#include "engine/core/Assert.h"

ColorWallType colorOfDrawIndex(int drawIndex) {
  QF_ASSERT(drawIndex >= 0 && drawIndex < kColorWallTypeCount, "colour draw index outside 0..6");
  // Index 1 gives YELLOW, whose enum value is 3.
  return kColorDrawOrder[static_cast<std::size_t>(drawIndex)];
}

std::string_view colorWallTypeName(ColorWallType type) {
  const int i = static_cast<int>(type);
  QF_ASSERT(i >= 0 && i < kColorWallTypeCount, "not a ColorWallType value");
  return qf::EnumNames<ColorWallType>::names[i];
}
