#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsServer.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace qf::test {
namespace {

// The track as the generator lays it: 9 columns, rows 2.52 apart, columns outer, rows inner.
void layTiles(PhysicsFixture& f, GameObject& parent, int firstRow, int rows, int* count) {
  for (int c = 0; c < 9; ++c) {
    for (int r = firstRow; r < firstRow + rows; ++r) {
      GameObject& tile = f.box("tile", {(c - 4) * 2.52f, 0.5f, r * 2.52f}, {1, 1, 1}, true, &parent);
      tile.transform().setLocalScale({2.4f, 0.2f, 2.4f});
      ++*count;
    }
  }
}

class BroadphaseTest : public PhysicsFixture {};

TEST_F(BroadphaseTest, TilesLaidRowByRowKeepTheTreeBalanced) {
  GameObject& container = scene().createObject("PlaqueContainer");
  int count = 0;
  layTiles(*this, container, 0, 168, &count);
  step();
  ASSERT_EQ(count, 1512);
  EXPECT_EQ(physics.colliderCount(), 1512u);
  // A perfectly balanced tree of n leaves is log2(n) + 1 deep; inserting in the order the tiles
  // are made gives a depth of 70 to 140 for these 1,512.
  auto shallow = [](std::size_t n) { return 2 * static_cast<int>(std::ceil(std::log2(static_cast<double>(n)))) + 2; };
  EXPECT_LE(physics.server().restingTreeDepth(), shallow(1512));

  layTiles(*this, container, 168, 21, &count);
  step();
  EXPECT_LE(physics.server().restingTreeDepth(), shallow(1701)) << "a later batch of 189 stays shallow too";
}

TEST_F(BroadphaseTest, RemovedTilesLeaveTheWorld) {
  GameObject& container = scene().createObject("PlaqueContainer");
  int count = 0;
  layTiles(*this, container, 0, 21, &count);
  step();
  ASSERT_EQ(physics.colliderCount(), 189u);
  for (GameObject& tile : container.children()) {
    if (tile.transform().position().z < 10.0f) scene().destroy(tile);
  }
  step();
  EXPECT_EQ(physics.colliderCount(), 189u - 9u * 4u);
  EXPECT_EQ(physics.server().bodyCount(), 189u - 9u * 4u);
  EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f).has_value());
  EXPECT_TRUE(physics.raycast({0, 5, 5.04f * 2}, {0, -1, 0}, 10.0f).has_value());
}

}  // namespace
}  // namespace qf::test
