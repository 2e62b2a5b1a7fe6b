// The order of reseeds and draws is what makes a level: the same rules drawn in another order
// give another track. These tests rebuild the draws of a level from the rules alone (an
// independent, deliberately plain walk-through with 64-bit seed products cut to 32 bits) and
// compare them with what the generator stamped and built, for ordinary and extreme level numbers.
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/Random.h"
#include "game/common/ColorWallType.h"
#include "game/control/GameManager.h"
#include "game/generation/LevelWorld.h"
#include "game/generation/PlaqueGenerator.h"
#include "game/track/ChangeColor.h"

namespace {

// A seed computed exactly in 64 bits, then taken modulo 2^32 as the generator's int.
std::int32_t seed32(std::int64_t exact) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(exact))); }

int drawAfterReseed(std::int64_t exactSeed, int min, int max) {
  qf::Random::initState(seed32(exactSeed));
  return qf::Random::range(min, max);
}

// The placement lists of one level, following the stamping rules step by step.
class ReferencePlacement {
 public:
  ReferencePlacement(std::int64_t level, const std::vector<FormType>& pinkForms) : L(level), pinks(pinkForms) {
    for (int k = 0; k < 8; ++k) {
      const int a = drawAfterReseed(L * 100 + k, 1, 4);
      for (int n = a; n >= 1; --n) gateGroup(n == 1 && a != 1);
      spaceY += pinkForm();
    }
  }

  std::vector<int> diams = std::vector<int>(1200, 0);
  std::vector<int> increaser = std::vector<int>(1200, 0);
  std::vector<int> pink = std::vector<int>(1200, 0);
  int spaceY = 0;
  std::int64_t R = 1;
  int precendant = 0;

 private:
  struct Gate {
    std::vector<int> cells;
    int sizeY;
    int decalX;
  };
  // Two or three columns wide, three or four rows tall.
  const std::array<Gate, 3> gates{{{{0, 1, 9, 10, 18, 19}, 3, 2},
                                   {{0, 1, 2, 9, 10, 11, 18, 19, 20}, 3, 3},
                                   {{0, 1, 2, 9, 10, 11, 18, 19, 20, 27, 28, 29}, 4, 3}}};

  void stamp(const std::vector<int>& cells, int shift, std::vector<int>& list, int value) const {
    for (int o : cells) {
      const int base = spaceY + o + 117;
      if (base > 1099) break;
      list.at(static_cast<std::size_t>(base + shift)) = value;
    }
  }

  void gateGroup(bool isDouble) {
    int count = drawAfterReseed(L * 100 + R, 3, 4);
    if (isDouble) count = drawAfterReseed(L * 100 + R, 3, 4);
    const int sum = precendant + count;
    precendant = count;
    const int p = (isDouble && sum >= 6) ? 0 : -1;
    for (int i = 0; i < count; ++i) {
      const Gate& F = gates.at(static_cast<std::size_t>(drawAfterReseed((R + 110) * L, 0, 3)));
      const int b = drawAfterReseed(L * 100 + R, 1, 9 - F.decalX);
      R += 10;
      stamp(F.cells, b, i == p ? diams : increaser, 1);
      const Gate* partner = nullptr;
      int d = 0;
      if (b == 1) {
        const int f = drawAfterReseed(L * 100 + R, 0, 2);
        partner = &gates[static_cast<std::size_t>(f)];
        d = f == 0 ? drawAfterReseed(L * 100 + R, 5, 7) : 5;
      } else if (b == 2) {
        partner = &gates[0], d = 6;
      } else if (b == 4) {
        partner = &gates[0], d = 1;
      } else if (b == 5) {
        const int f = drawAfterReseed(L * 100 + i + R, 0, 2);
        partner = &gates[static_cast<std::size_t>(f)];
        d = f == 0 ? drawAfterReseed(L * 100 + R, 1, 3) : 1;
      } else if (b == 6) {
        partner = &gates[1], d = 0;
      }
      if (partner) stamp(partner->cells, d, increaser, 2);
      spaceY += 9 * (F.sizeY + 1);
    }
  }

  int pinkForm() {
    const FormType& Q = pinks.at(static_cast<std::size_t>(drawAfterReseed(L * 100 + R, 0, 17)));
    stamp(Q.listPositionX, 0, pink, 1);
    return 9 * (Q.sizeY + 2);
  }

  std::int64_t L;
  const std::vector<FormType>& pinks;
};

const int kLevels[] = {0, 1, 2, 3, 17, 29, 250, -1, -2, -37, 1000003, 21474837, -21474837, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1};

class DrawOrderTest : public ::testing::Test {
 protected:
  void TearDown() override { GameManager::currentLevelIndex = 1; }
};

TEST_F(DrawOrderTest, PlacementListsFollowTheRulesDrawForDraw) {
  std::vector<int> levels(std::begin(kLevels), std::end(kLevels));
  for (int level = -60; level <= 60; ++level) levels.push_back(level);
  for (int level : levels) {
    SCOPED_TRACE(level);
    GameManager::currentLevelIndex = level;
    PlaqueGenerator g;
    g.initListDiams();
    const ReferencePlacement ref(level, g.listPinkFormType);
    EXPECT_EQ(g.listDiams, ref.diams);
    EXPECT_EQ(g.listIncreaser, ref.increaser);
    EXPECT_EQ(g.listPink, ref.pink);
    EXPECT_EQ(g.spaceY, ref.spaceY);
    EXPECT_EQ(g.randNumberUse, seed32(ref.R));
    EXPECT_EQ(g.precendant, ref.precendant);
  }
}

// Sky, start colour, the wall template (the draw right after the start colour, unseeded) and the
// wall's own colour pick, in the order of the build.
TEST_F(DrawOrderTest, LevelBuildDrawsSkyStartColourWallTemplateThenWallColour) {
  for (int level : {0, 1, 5, 29, -7, 1000003, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(level);
    const std::int64_t L = level;
    const int sky = drawAfterReseed(L, 0, 20);
    const int start = drawAfterReseed(L * 249, 0, 7);
    const int wallTemplate = qf::Random::range(0, 6);  // continues the start colour's sequence
    int wall = drawAfterReseed(L * 209, 0, 7);
    if (wall == drawAfterReseed(L * 249, 0, 7)) {
      for (std::int64_t c = 0;; ++c) {
        const int b = drawAfterReseed(L + c, 0, 7);
        if (b != wall) {
          wall = b;
          break;
        }
      }
    }

    qf::test::LevelWorld w(level);
    w.buildLevel();
    PlaqueGenerator& g = w.generator();
    EXPECT_EQ(g.skyIndex(), sky);
    EXPECT_EQ(g.skyMat->color, g.listColorsSky.at(static_cast<std::size_t>(sky)));
    EXPECT_EQ(g.startColorType(), kColorDrawOrder.at(static_cast<std::size_t>(start)));
    EXPECT_EQ(g.lastChangeColor, wallTemplate);
    ASSERT_TRUE(g.changeColorWall());
    EXPECT_EQ(g.changeColorWall()->name(), g.listChangeColorsPf.at(static_cast<std::size_t>(wallTemplate))->name());
    EXPECT_EQ(g.wallColorType(), kColorDrawOrder.at(static_cast<std::size_t>(wall)));
    EXPECT_NE(g.wallColorType(), g.startColorType());
  }
}

// The template draw repeats while it gives the template used last, without reseeding.
TEST_F(DrawOrderTest, WallTemplateDrawSkipsTheTemplateUsedLast) {
  qf::test::LevelWorld w(11);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  for (std::int32_t seed : {3, 77, -5, INT_MAX}) {
    SCOPED_TRACE(seed);
    qf::Random::initState(seed);
    const int first = qf::Random::range(0, 6);
    int expected = first;
    while (expected == first) expected = qf::Random::range(0, 6);

    g.lastChangeColor = first;
    qf::Random::initState(seed);
    const ColorWallType type = g.generateWallChangeColor(false, 200.0f);
    EXPECT_EQ(g.lastChangeColor, expected);
    ASSERT_TRUE(g.changeColorWall());
    const qf::GameObject& wall = *g.changeColorWall();
    EXPECT_EQ(wall.name(), g.listChangeColorsPf.at(static_cast<std::size_t>(expected))->name());
    EXPECT_EQ(wall.transform().position(), glm::vec3(0.0f, 3.7f, 200.0f));
    EXPECT_FALSE(wall.getComponent<ChangeColor>()->isFirstWall);
    EXPECT_EQ(type, g.wallColorType()) << "any wall of a level takes the level's one wall colour";
  }

  // A single template already used last would be redrawn for ever; it is placed again instead.
  g.listChangeColorsPf.resize(1);
  g.lastChangeColor = 0;
  (void)g.generateWallChangeColor(false, 220.0f);
  EXPECT_EQ(g.lastChangeColor, 0);
  EXPECT_NEAR(g.changeColorWall()->transform().position().z, 220.0f, 1e-4f);
}

}  // namespace
