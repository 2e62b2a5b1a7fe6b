// Many static bodies leaving in one frame (the tiles behind the painter), mixed with additions and
// moves: queries must see exactly the survivors, at once and after a step.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsServer.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

constexpr float kPitch = 2.52f;

// Tiles as the generator lays them (9 columns, columns outer, rows inner), straight on the server.
struct Track {
  struct Tile {
    glm::vec3 at;
    PhysicsBody body;  // null once removed
  };

  PhysicsBody add(const glm::vec3& at) {
    const PhysicsBody b = server.createBody({.shape = {.kind = ShapeKind::Box, .halfExtents = {1.2f, 0.1f, 1.2f}},
                                             .kind = BodyKind::Static,
                                             .position = at,
                                             .isTrigger = true});
    // A place where a tile was removed keeps one entry: the new tile stands there now.
    for (Tile& t : tiles) {
      if (!t.body && t.at == at) {
        t.body = b;
        return b;
      }
    }
    tiles.push_back({at, b});
    return b;
  }
  void addRows(int first, int rows) {
    for (int c = 0; c < 9; ++c) {
      for (int r = first; r < first + rows; ++r) add({(c - 4) * kPitch, 0.5f, r * kPitch});
    }
  }
  void remove(std::size_t i) {
    server.destroyBody(tiles[i].body);
    tiles[i].body = {};
  }
  // Removes the tiles standing in rows [first, first + rows).
  void removeRows(int first, int rows) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const float row = tiles[i].at.z / kPitch;
      if (tiles[i].body && row > first - 0.5f && row < first + rows - 0.5f) remove(i);
    }
  }
  [[nodiscard]] int alive() const {
    int n = 0;
    for (const Tile& t : tiles) n += t.body ? 1 : 0;
    return n;
  }

  // A ray straight down at every place a tile ever stood hits exactly the tile standing there.
  void expectRaysSeeExactlyTheSurvivors(const std::string& when) {
    for (const Tile& t : tiles) {
      BodyHit hit;
      const bool any = server.rayCast(t.at + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f, 0xFFFFFFFFu, hit);
      if (t.body) {
        ASSERT_TRUE(any) << when << ": survivor at z " << t.at.z << " not hit";
        EXPECT_EQ(hit.body, t.body) << when << ": z " << t.at.z;
      } else {
        ASSERT_FALSE(any) << when << ": removed tile at z " << t.at.z << " still hit";
      }
    }
  }

  PhysicsServer server;
  std::vector<Tile> tiles;
};

struct RemovalCase {
  const char* name;
  int rows;  // initial track; below 4 rows (32 tiles) it is not a large batch
  std::function<void(Track&)> frame;
};

class RemovalMixTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemovalMixTest, QueriesSeeExactlyTheSurvivors) {
  const RemovalCase& c = GetParam();
  Track t;
  t.addRows(0, c.rows);
  t.server.flush();

  c.frame(t);
  EXPECT_EQ(t.server.bodyCount(), static_cast<std::size_t>(t.alive()));
  t.expectRaysSeeExactlyTheSurvivors("at once");

  // And again after steps, which flush, pair and rebalance the broadphase.
  for (int i = 0; i < 4; ++i) t.server.step(0.02f);
  t.expectRaysSeeExactlyTheSurvivors("after steps");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalMixTest,
    ::testing::Values(
        RemovalCase{"FirstGroupOfTheTrack", 168, [](Track& t) { t.removeRows(0, 21); }},
        RemovalCase{"EveryThirdTile", 168,
                    [](Track& t) {
                      for (std::size_t i = 0; i < t.tiles.size(); i += 3) t.remove(i);
                    }},
        RemovalCase{"SomeGoSomeComeAtTheFarEnd", 168,
                    [](Track& t) {
                      t.removeRows(0, 21);
                      t.addRows(168, 21);
                    }},
        RemovalCase{"BodiesAddedThisFrameGoAgain", 168,
                    [](Track& t) {
                      t.addRows(168, 21);
                      t.removeRows(160, 12);  // old and new rows alike
                    }},
        RemovalCase{"EveryBody", 168,
                    [](Track& t) {
                      for (std::size_t i = 0; i < t.tiles.size(); ++i) t.remove(i);
                    }},
        RemovalCase{"EveryBodyButOne", 168,
                    [](Track& t) {
                      for (std::size_t i = 1; i < t.tiles.size(); ++i) t.remove(i);
                    }},
        RemovalCase{"ASurvivorMovesAmongTheRemovals", 168,
                    [](Track& t) {
                      t.removeRows(0, 10);
                      Track::Tile& survivor = t.tiles[20];
                      survivor.at = {0.0f, 0.5f, -30.0f};
                      t.server.setPose(survivor.body, survivor.at, glm::quat(1, 0, 0, 0));
                      t.removeRows(10, 11);
                    }},
        RemovalCase{"RemovedPlacesFilledAgain", 168,
                    [](Track& t) {
                      t.removeRows(0, 21);
                      t.addRows(0, 21);  // same places, reused slots, new handles
                    }},
        RemovalCase{"AShortTrackAddedOneByOne", 3,
                    [](Track& t) {
                      t.removeRows(0, 2);
                      t.remove(t.tiles.size() - 1);
                    }}),
    qf::test::CaseName{});

// ---- through the engine -----------------------------------------------------------------------

class RemovalWorldTest : public PhysicsFixture {
 protected:
  // 9 columns of tiles in rows [first, first + rows) under `parent`.
  void layTiles(GameObject& parent, int first, int rows) {
    for (int c = 0; c < 9; ++c) {
      for (int r = first; r < first + rows; ++r) {
        GameObject& tile = box("tile", {(c - 4) * kPitch, 0.5f, r * kPitch}, {1, 1, 1}, true, &parent);
        tile.transform().setLocalScale({2.4f, 0.2f, 2.4f});
      }
    }
  }
  bool tileAt(float x, float z) { return physics.raycast({x, 5, z}, {0, -1, 0}, 10.0f).has_value(); }
};

TEST_F(RemovalWorldTest, TilesDestroyedInAFrameAreGoneForTheNextFrame) {
  GameObject& container = scene().createObject("PlaqueContainer");
  layTiles(container, 0, 168);
  step();
  for (GameObject& tile : container.children()) {
    if (tile.transform().position().z < 21 * kPitch - 1.0f) scene().destroy(tile);
  }
  step();
  EXPECT_EQ(physics.colliderCount(), 1512u - 189u);
  for (int c = 0; c < 9; ++c) {
    const float x = (c - 4) * kPitch;
    EXPECT_FALSE(tileAt(x, 0.0f));
    EXPECT_FALSE(tileAt(x, 20 * kPitch));
    EXPECT_TRUE(tileAt(x, 21 * kPitch));
    EXPECT_TRUE(tileAt(x, 167 * kPitch));
  }
}

TEST_F(RemovalWorldTest, ASceneSwitchLeavesNothingOfTheOldTrackForTheNextFrame) {
  GameObject& container = scene().createObject("PlaqueContainer");
  layTiles(container, 0, 42);
  step();
  ASSERT_TRUE(engine.scenes().loadNow("t").ok());
  EXPECT_EQ(physics.server().bodyCount(), 0u);
  EXPECT_FALSE(tileAt(0.0f, 0.0f));
}

TEST_F(RemovalWorldTest, AGroupDeactivatedMidFrameIsGoneForTheNextQuery) {
  GameObject& container = scene().createObject("PlaqueContainer");
  GameObject& first = scene().createObject("first", &container);
  GameObject& rest = scene().createObject("rest", &container);
  layTiles(first, 0, 21);
  layTiles(rest, 21, 147);
  step();
  first.setActive(false);
  EXPECT_EQ(physics.colliderCount(), 1512u - 189u);
  for (int r = 0; r < 24; ++r) EXPECT_EQ(tileAt(0.0f, r * kPitch), r >= 21) << "row " << r;
  // Back in the same frame: the bodies are new and found again.
  first.setActive(true);
  EXPECT_TRUE(tileAt(kPitch, 0.0f));
  EXPECT_TRUE(tileAt(kPitch, 20 * kPitch));
  step();
  EXPECT_EQ(physics.server().bodyCount(), 1512u);
}

// A simulated box standing on a row of solid tiles and inside trigger tiles, as a released block
// stands on the track when the tiles around it go.
class RemovalUnderABodyTest : public RemovalWorldTest {
 protected:
  RemovalUnderABodyTest() {
    for (int i = -1; i <= 1; ++i) floor.push_back(&box("floor", {i * 1.1f, 0, 0}, {1, 1, 1}, false));
    for (int i = 0; i < 4; ++i) {
      GameObject& t = box("zone" + std::to_string(i), {(i % 2) * 0.6f - 0.3f, 0.9f, (i / 2) * 0.6f - 0.3f}, {1, 0.5f, 1}, true);
      t.addComponent<Recorder>(&log);
      zones.push_back(&t);
    }
    block.transform().setPosition({0, 1.0f, 0});
    block.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    block.addComponent<Rigidbody>();
    block.addComponent<Recorder>(&log);
  }

  GameObject& block = scene().createObject("block");
  std::vector<GameObject*> floor, zones;
  std::vector<std::string> log;
};

TEST_F(RemovalUnderABodyTest, RemovedTriggersFallSilentAndTheRestCarryOn) {
  step(30);  // landed, still awake (bodies sleep after 2 s at rest)
  for (int i = 0; i < 4; ++i) {
    const std::string zone = "zone" + std::to_string(i);
    EXPECT_EQ(std::count(log.begin(), log.end(), zone + " enter block"), 1) << zone;
  }
  // Two triggers and the two outer floor tiles go in one frame.
  scene().destroy(*zones[0]);
  scene().destroy(*zones[3]);
  scene().destroy(*floor[0]);
  scene().destroy(*floor[2]);
  step();
  log.clear();
  step(5);
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("zone0"), std::string::npos) << line;
    EXPECT_EQ(line.find("zone3"), std::string::npos) << line;
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "zone1 stay block"), 5);
  EXPECT_EQ(std::count(log.begin(), log.end(), "block stay zone2"), 5);
  EXPECT_NEAR(block.transform().position().y, 0.75f, 0.05f) << "still standing on the middle tile";

  // The last tile under it goes: it falls, out of the triggers, which see it leave.
  scene().destroy(*floor[1]);
  log.clear();
  step(40);
  EXPECT_LT(block.transform().position().y, -0.5f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "zone1 exit block"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "block exit zone2"), 1);
  for (const std::string& line : log) EXPECT_EQ(line.find("enter"), std::string::npos) << line;
}

}  // namespace
}  // namespace qf::test
