#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsServer.h"
#include "engine/physics/Rigidbody.h"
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

TEST_F(BroadphaseTest, EveryTileOfAFullTrackIsFoundWhereItLies) {
  GameObject& container = scene().createObject("PlaqueContainer");
  int count = 0;
  layTiles(*this, container, 0, 168, &count);
  step();
  ASSERT_EQ(count, 1512);
  EXPECT_EQ(physics.colliderCount(), 1512u);
  // Again once Bullet has filed the batch among its resting proxies and rebalanced them.
  for (int i = 0; i < 4; ++i) {
    for (GameObject& tile : container.children()) {
      const glm::vec3 p = tile.transform().position();
      const auto hit = physics.raycast(p + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
      ASSERT_TRUE(hit.has_value()) << "tile at z " << p.z << " after " << i << " steps";
      EXPECT_EQ(hit->gameObject.get(), &tile);
    }
    step();
  }
}

// The bonus track: a group of 189 joins at the far end while the oldest group is removed behind
// the player, but one tile of every group stays (as props that are never passed do).
TEST_F(BroadphaseTest, ATrackGrowingAtOneEndAndShrinkingAtTheOtherKeepsExactlyItsTiles) {
  GameObject& container = scene().createObject("PlaqueContainer");
  int count = 0;
  layTiles(*this, container, 0, 42, &count);
  step();
  for (int group = 2; group < 62; ++group) {
    layTiles(*this, container, group * 21, 21, &count);
    const float behind = static_cast<float>(group - 1) * 21 * 2.52f - 1.0f;  // all rows of group - 2
    bool keptOne = false;
    for (GameObject& tile : container.children()) {
      const glm::vec3 p = tile.transform().position();
      if (p.z >= behind || p.z < behind - 21 * 2.52f) continue;
      if (!keptOne && p.x == 0.0f) {
        keptOne = true;  // the middle column's first tile stays
        continue;
      }
      scene().destroy(tile);
    }
    step();
    EXPECT_EQ(physics.server().bodyCount(), physics.colliderCount()) << "after group " << group;
  }
  EXPECT_EQ(physics.colliderCount(), 2u * 189u + 60u);
  // Everything still in the tree is found, everything gone is not.
  EXPECT_TRUE(physics.raycast({0, 5, 61 * 21 * 2.52f}, {0, -1, 0}, 10.0f).has_value()) << "newest group";
  EXPECT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f).has_value()) << "the survivor of the first group";
  EXPECT_FALSE(physics.raycast({2.52f, 5, 0}, {0, -1, 0}, 10.0f).has_value()) << "a removed tile";
  EXPECT_FALSE(physics.raycast({2.52f, 5, 30 * 21 * 2.52f}, {0, -1, 0}, 10.0f).has_value()) << "a removed tile";
  EXPECT_TRUE(physics.raycast({0, 5, 30 * 21 * 2.52f}, {0, -1, 0}, 10.0f).has_value()) << "a survivor";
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

// Tiles laid together share one Bullet object and are still told apart one by one; after some of
// them go (the survivors are renumbered inside it) and one moves (it leaves it), a small
// mover passing over the middle column still names exactly the tile under it, in order.
TEST_F(BroadphaseTest, TriggersLaidTogetherEachReportTheirOwnContacts) {
  GameObject& container = scene().createObject("PlaqueContainer");
  std::vector<std::string> log;
  int count = 0;
  layTiles(*this, container, 0, 21, &count);
  int n = 0;
  for (GameObject& tile : container.children()) {
    tile.setName("tile " + std::to_string(n++));
    tile.addComponent<Recorder>(&log);
  }
  step();
  std::vector<std::string> expected;
  for (GameObject& tile : container.children()) {
    const glm::vec3 p = tile.transform().position();
    if (p.x != 0.0f) continue;
    const int row = static_cast<int>(std::lround(p.z / 2.52f));
    if (row % 3 == 1) {
      scene().destroy(tile);
    } else {
      if (row == 9) tile.transform().setPosition(p + glm::vec3(0.0f, 0.05f, 0.0f));
      expected.push_back(tile.name() + " enter mover");
    }
  }
  // Removals elsewhere in the group renumber the children too.
  for (GameObject& tile : container.children())
    if (tile.transform().position().x < -5.0f) scene().destroy(tile);
  step();
  GameObject& mover = box("mover", {0, 0.5f, -3}, {0.4f, 0.4f, 0.4f}, false);
  mover.addComponent<Rigidbody>().setKinematic(true);
  step();
  for (float z = -3.0f; z < 21 * 2.52f; z += 0.25f) {
    mover.transform().setPosition({0, 0.5f, z});
    step();
  }
  std::vector<std::string> enters;
  for (const std::string& line : log)
    if (line.find(" enter ") != std::string::npos) enters.push_back(line);
  EXPECT_EQ(enters, expected);
}

// A ray along the track meets the tiles of a group one by one: the nearest one that is left,
// from either end, and not the tile it starts in.
TEST_F(BroadphaseTest, ARayAlongTheTrackHitsTheNearestTileLeft) {
  GameObject& container = scene().createObject("PlaqueContainer");
  int count = 0;
  layTiles(*this, container, 0, 21, &count);
  step();
  const auto hitRow = [&](const glm::vec3& from, const glm::vec3& direction) {
    const auto hit = physics.raycast(from, direction, 100.0f);
    return hit ? static_cast<int>(std::lround(hit->gameObject->transform().position().z / 2.52f)) : -1;
  };
  EXPECT_EQ(hitRow({0, 0.5f, -5}, {0, 0, 1}), 0);
  EXPECT_EQ(hitRow({0, 0.5f, 60}, {0, 0, -1}), 20);
  EXPECT_EQ(hitRow({0, 0.5f, 5.04f}, {0, 0, 1}), 3) << "the tile around the origin is passed over";
  for (GameObject& tile : container.children()) {
    const glm::vec3 p = tile.transform().position();
    if (p.x == 0.0f && p.z > 1.0f && p.z < 12.0f) scene().destroy(tile);  // rows 1 to 4
  }
  step();
  EXPECT_EQ(hitRow({0, 0.5f, 1.0f}, {0, 0, 1}), 5);
  EXPECT_EQ(hitRow({0, 0.5f, 12.5f}, {0, 0, -1}), 0);
}

}  // namespace
}  // namespace qf::test
