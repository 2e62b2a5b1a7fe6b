#include "engine/services/Random.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <pcg_random.hpp>

namespace qf {
namespace {

// Every level is built from these draws: if any value here changes, every level of the game
// changes. The values were checked against an independent implementation of pcg32 and of the
// mappings documented in Random.h; they must never be edited to make a change pass.

struct RawGolden {
  std::int32_t seed;
  std::uint32_t first[3];
};

TEST(Random, GoldenRawOutputs) {
  const RawGolden cases[] = {
      {0, {0xe823a24eu, 0x7a7ecbd9u, 0x89fd6c06u}},
      {1, {0x54352d7fu, 0x6ac20236u, 0x0768dd4cu}},
      {42, {0xc2f57bd6u, 0x6b07c4a9u, 0x72b7b29bu}},
      {-1, {0x64c7a822u, 0x46134030u, 0x23dd6c91u}},
      {INT32_MIN, {0x73b79d0au, 0xa7e4eef9u, 0x2262475fu}},
      {INT32_MAX, {0x7ad001a3u, 0x81af5d51u, 0x2386e0e6u}},
      {123456789, {0x4f9164bau, 0xd58f525au, 0xefe72371u}},
  };
  for (const RawGolden& c : cases) {
    SCOPED_TRACE(c.seed);
    Random::initState(c.seed);
    for (std::uint32_t expected : c.first) EXPECT_EQ(Random::nextUInt32(), expected);
  }
}

struct IntGolden {
  std::int32_t seed, min, max;
  std::vector<std::int32_t> draws;
};

TEST(Random, GoldenIntDraws) {
  const IntGolden cases[] = {
      {1, 0, 7, {2, 2, 0, 3}},
      {42, 0, 7, {5, 2, 3, 1}},
      {-1, 0, 100, {39, 27, 14, 33}},
      {7, -150, 150, {-62, 143, -28, 116}},
      {INT32_MAX, 3, 4, {3, 3, 3, 3}},
      // The widest range: the 64-bit width must not overflow.
      {INT32_MIN, INT32_MIN, INT32_MAX, {-206070519, 669314808, -1570617506, -881942216}},
  };
  for (const IntGolden& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " [" << c.min << ", " << c.max << ")");
    Random::initState(c.seed);
    for (std::int32_t expected : c.draws) EXPECT_EQ(Random::range(c.min, c.max), expected);
  }
}

struct FloatGolden {
  std::int32_t seed;
  float min, max;
  std::vector<float> draws;
};

TEST(Random, GoldenFloatDraws) {
  const FloatGolden cases[] = {
      {1, 0.3f, 0.6f, {0.3986809551715851f, 0.42510685324668884f, 0.3086831569671631f}},
      {42, -150.0f, 150.0f, {78.46748352050781f, -24.573814392089844f, -15.565348625183105f}},
      {-7, 0.25f, 0.5f, {0.27368077635765076f, 0.2746463418006897f, 0.4333733320236206f}},
  };
  for (const FloatGolden& c : cases) {
    SCOPED_TRACE(c.seed);
    Random::initState(c.seed);
    for (float expected : c.draws) EXPECT_EQ(Random::range(c.min, c.max), expected);  // bit-exact
  }
}

// The library itself against the published pcg32 reference output (seed 42, stream 54), so an
// upgrade of libpcg-cpp that changed the algorithm would be caught here and not in a level.
TEST(Random, LibraryMatchesThePcg32Reference) {
  pcg32 g(42u, 54u);
  const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (std::uint32_t e : expected) EXPECT_EQ(g(), e);
}

TEST(Random, ReseedReplacesTheWholeState) {
  Random::initState(99);
  const std::int32_t first = Random::range(0, 1000);
  const float firstF = Random::range(0.0f, 1.0f);
  // Whatever happens in between, the same seed gives the same draws again.
  for (int i = 0; i < 1000; ++i) (void)Random::nextUInt32();
  Random::initState(12345);
  (void)Random::range(-5.0f, 5.0f);
  Random::initState(99);
  EXPECT_EQ(Random::range(0, 1000), first);
  EXPECT_EQ(Random::range(0.0f, 1.0f), firstF);
}

TEST(Random, NeighbouringSeedsGiveDifferentDraws) {
  // Level seeds differ by small steps; they must not collapse onto one sequence.
  std::vector<std::uint32_t> seen;
  for (std::int32_t s = -3; s <= 3; ++s) {
    Random::initState(s);
    seen.push_back(Random::nextUInt32());
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]);
}

TEST(Random, EveryDrawConsumesExactlyOneOutput) {
  Random::initState(5);
  std::vector<std::uint32_t> raw;
  for (int i = 0; i < 6; ++i) raw.push_back(Random::nextUInt32());
  Random::initState(5);
  EXPECT_EQ(Random::range(0, 10), Random::mapInt(raw[0], 0, 10));
  EXPECT_EQ(Random::range(3, 4), 3);
  EXPECT_EQ(Random::range(0.0f, 1.0f), Random::mapFloat(raw[2], 0.0f, 1.0f));
  EXPECT_EQ(Random::range(10, 10), 10);  // empty range: min, and the output is used up
  EXPECT_EQ(Random::range(10, 2), 10);
  EXPECT_EQ(Random::nextUInt32(), raw[5]);
}

struct IntEdge {
  std::uint32_t r;
  std::int32_t min, max, expected;
};

TEST(Random, IntMappingStaysInHalfOpenRange) {
  const IntEdge cases[] = {
      {0u, 0, 7, 0},
      {0xFFFFFFFFu, 0, 7, 6},  // the largest output still stays below max
      {0x80000000u, 0, 2, 1},
      {0x7FFFFFFFu, 0, 2, 0},
      {0xFFFFFFFFu, 3, 4, 3},
      {0u, 3, 4, 3},
      {0xFFFFFFFFu, -150, 150, 149},
      {0u, -150, 150, -150},
      {0xFFFFFFFFu, INT32_MIN, INT32_MAX, INT32_MAX - 1},
      {0u, INT32_MIN, INT32_MAX, INT32_MIN},
      {0xFFFFFFFFu, 5, 5, 5},
      {0xFFFFFFFFu, 5, -5, 5},
  };
  for (const IntEdge& c : cases)
    EXPECT_EQ(Random::mapInt(c.r, c.min, c.max), c.expected)
        << "r " << c.r << " [" << c.min << ", " << c.max << ")";
}

struct FloatEdge {
  std::uint32_t r;
  float min, max, expected;
};

TEST(Random, FloatMappingReachesBothEnds) {
  const FloatEdge cases[] = {
      {0u, 0.3f, 0.6f, 0.3f},
      {0xFFFFFFFFu, 0.3f, 0.6f, 0.6f},
      {0u, -150.0f, 150.0f, -150.0f},
      {0xFFFFFFFFu, -150.0f, 150.0f, 150.0f},
      {0xFFFFFFFFu, 1e-30f, 3e30f, 3e30f},
      {0u, 2.0f, 2.0f, 2.0f},
      {0xFFFFFFFFu, 2.0f, 2.0f, 2.0f},
      {0u, 1.0f, -1.0f, 1.0f},  // reversed: runs from min down to max
      {0xFFFFFFFFu, 1.0f, -1.0f, -1.0f},
  };
  for (const FloatEdge& c : cases)
    EXPECT_EQ(Random::mapFloat(c.r, c.min, c.max), c.expected) << "r " << c.r << " [" << c.min << ", " << c.max << "]";
  // Just inside the ends the value is strictly inside the range.
  EXPECT_GT(Random::mapFloat(1u << 16, 0.3f, 0.6f), 0.3f);
  EXPECT_LT(Random::mapFloat(0xFFFFFFFFu - (1u << 16), 0.3f, 0.6f), 0.6f);
}

TEST(Random, DrawsCoverTheWholeIntRangeEvenly) {
  Random::initState(2024);
  int counts[7] = {};
  for (int i = 0; i < 70000; ++i) {
    const std::int32_t v = Random::range(0, 7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    ++counts[v];
  }
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

}  // namespace
}  // namespace qf
