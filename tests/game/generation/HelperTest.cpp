// Grid numbering and reseed-then-draw.
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/services/Random.h"
#include "game/generation/Helper.h"
#include "game/generation/RandomNumberSeed.h"

namespace {

struct GridCase {
  int flat;
  int size;
  glm::ivec2 coords;
};

TEST(HelperTest, ColumnMajorNumberingRoundTrips) {
  const GridCase cases[] = {
      {25, 21, {1, 4}},    // the example of a tile of the first group
      {0, 21, {0, 0}},
      {188, 21, {8, 20}},  // last tile of the first group
      {21, 42, {0, 21}},   // the second group's first tile keeps the first group's id of (1, 0)
      {-1, 21, {0, -1}},   // toward zero: x = 0, the rest goes into y
      {-22, 21, {-1, -1}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.flat);
    EXPECT_EQ(Helper::GetCoordsWithFlatIndex(c.flat, c.size), c.coords);
    EXPECT_EQ(Helper::GetFlatIndexWithCoords(c.coords, c.size), c.flat);
  }
}

TEST(HelperTest, RowMajorNumberingRoundTrips) {
  const GridCase cases[] = {
      {25, 9, {7, 2}},
      {0, 9, {0, 0}},
      {188, 9, {8, 20}},
      {540, 9, {0, 60}},  // the first cell tinted with the second colour
      {-1, 9, {-1, 0}},   // toward zero: y = 0, x = -1
      {-10, 9, {-1, -1}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.flat);
    EXPECT_EQ(Helper::GetCoordsWithFlatIndexOther(c.flat, c.size), c.coords);
    EXPECT_EQ(Helper::GetFlatIndexWithCoordsOther(c.coords, c.size), c.flat);
  }
}

TEST(HelperTest, ExtremeIndicesDoNotOverflow) {
  EXPECT_EQ(Helper::GetCoordsWithFlatIndexOther(INT_MIN, 9), glm::ivec2(INT_MIN % 9, INT_MIN / 9));
  EXPECT_EQ(Helper::GetCoordsWithFlatIndex(INT_MAX, 21), glm::ivec2(INT_MAX / 21, INT_MAX % 21));
  // A product past the int range wraps instead of being undefined.
  EXPECT_EQ(Helper::GetFlatIndexWithCoordsOther({0, INT_MAX}, 2), -2);
}

TEST(RandomNumberSeedTest, WidthOneRangeAlwaysGivesItsMinimum) {
  for (int seed : {0, 1, -1, 29, 1000003, INT_MIN, INT_MAX}) EXPECT_EQ(RandomNumberSeed::generateRandomInt(seed, 3, 4), 3);
}

TEST(RandomNumberSeedTest, SameSeedSameDrawWhateverCameBetween) {
  for (int seed : {0, 7, -249, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(seed);
    const int first = RandomNumberSeed::generateRandomInt(seed, 0, 1000);
    for (int i = 0; i < 5; ++i) (void)qf::Random::range(0, 100);
    const int other = static_cast<int>(static_cast<std::uint32_t>(seed) + 1u);  // wraps at INT_MAX
    (void)RandomNumberSeed::generateRandomFloat(other, 0.0f, 1.0f);
    EXPECT_EQ(RandomNumberSeed::generateRandomInt(seed, 0, 1000), first);
    const float f = RandomNumberSeed::generateRandomFloat(seed, -2.0f, 5.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 5.0f);
    EXPECT_EQ(RandomNumberSeed::generateRandomFloat(seed, -2.0f, 5.0f), f);
  }
}

TEST(RandomNumberSeedTest, LeavesTheGeneratorAfterItsOneDraw) {
  (void)RandomNumberSeed::generateRandomInt(1234, 0, 7);
  const std::uint32_t next = qf::Random::nextUInt32();
  qf::Random::initState(1234);
  (void)qf::Random::nextUInt32();
  EXPECT_EQ(qf::Random::nextUInt32(), next);
}

TEST(RandomNumberSeedTest, DifferentSeedsGiveDifferentSequences) {
  int differing = 0;
  for (int seed = 0; seed < 50; ++seed)
    differing += RandomNumberSeed::generateRandomInt(seed, 0, 1 << 30) != RandomNumberSeed::generateRandomInt(seed + 1, 0, 1 << 30);
  EXPECT_EQ(differing, 50);
}

}  // namespace
