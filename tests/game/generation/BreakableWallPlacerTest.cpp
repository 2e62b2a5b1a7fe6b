// The designer's breakable walls in built levels: on free rows, apart, away from the colour wall,
// the same every time, and without touching the seeded generator that makes the level.
#include <gtest/gtest.h>

#include "engine/services/Random.h"
#include "game/generation/BreakableWallPlacer.h"
#include "game/generation/LevelWorld.h"
#include "game/track/Plaque.h"
#include "game/track/Wall.h"
#include "support/CaseName.h"

namespace {

using qf::test::LevelWorld;

struct Built {
  std::vector<int> rows;
  std::vector<float> wallZ;
  std::uint32_t nextDraw = 0;
};

Built build(int level, bool withWalls) {
  LevelWorld world(level);
  if (const qf::Status s = world.loadGameScene(); !s) throw std::runtime_error(s.error());
  BreakableWallPlacer* placer = world.find<BreakableWallPlacer>();
  if (!placer) throw std::runtime_error("no BreakableWallPlacer in the game scene");
  placer->setEnabled(withWalls);
  world.step(2);
  Built b;
  b.rows = placer->rows();
  for (const auto& root : world.scene().rootObjects())
    for (const Wall* w : root->getComponentsInChildren<Wall>(true)) b.wallZ.push_back(w->transform().position().z);
  b.nextDraw = qf::Random::nextUInt32();

  // Every wall row is free of gates and diamonds.
  const PlaqueGenerator& g = world.generator();
  for (const qf::GameObject& t : g.plaqueContainer->children()) {
    const Plaque& p = *t.getComponent<Plaque>();
    if (std::find(b.rows.begin(), b.rows.end(), p.idH / 9) == b.rows.end()) continue;
    EXPECT_FALSE((p.diams && p.diams->activeSelf()) || (p.Increaser && p.Increaser->activeSelf())) << "level " << level << " tile " << p.idH;
  }
  if (g.changeColorWall()) {
    for (float z : b.wallZ) EXPECT_GT(std::abs(z - g.changeColorWall()->transform().position().z), 4 * 2.5f);
  }
  return b;
}

class WallPlacement : public ::testing::TestWithParam<int> {};

TEST_P(WallPlacement, TwoWallsOnFreeRowsApartTheSameEveryTime) {
  const int level = GetParam();
  const Built first = build(level, true);
  ASSERT_EQ(first.rows.size(), 2u);
  ASSERT_EQ(first.wallZ.size(), 2u);
  EXPECT_GE(first.rows[1] - first.rows[0], 20);
  for (int r : first.rows) {
    EXPECT_GE(r, 16);
    EXPECT_LE(r, 112);
  }
  const Built again = build(level, true);
  EXPECT_EQ(again.rows, first.rows);
  // The shared generator draws on as if there were no walls.
  const Built bare = build(level, false);
  EXPECT_TRUE(bare.wallZ.empty());
  EXPECT_EQ(bare.nextDraw, first.nextDraw);
}

INSTANTIATE_TEST_SUITE_P(Levels, WallPlacement, ::testing::Values(1, 2, 3, 1000, -7),
                         qf::test::CaseName{});

// The rows follow from the level number alone, with no standard library's shuffle or
// distribution in between: the same rows under every standard library (the web build's too).
TEST(WallPlacementRows, AreFixedByTheLevelNumberOnEveryPlatform) {
  const std::pair<int, std::vector<int>> expected[] = {{1, {37, 99}}, {2, {20, 71}}, {3, {74, 101}}};
  for (const auto& [level, rows] : expected) EXPECT_EQ(build(level, true).rows, rows) << "level " << level;
}

}  // namespace
