// Static triggers that join the world together are answered by the server's own overlap test,
// not by Bullet's contacts: the pair exists exactly while the two shapes overlap (touching is
// not overlapping), whatever their kinds and turns.
#include <cmath>
#include <ostream>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/physics/PhysicsServer.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

glm::quat turn(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

constexpr glm::quat kUpright{1.0f, 0.0f, 0.0f, 0.0f};
const ShapeDesc kUnitBox{.kind = ShapeKind::Box, .halfExtents = glm::vec3(0.5f)};
const ShapeDesc kBall{.kind = ShapeKind::Sphere, .radius = 0.5f};
const ShapeDesc kThinRodAlongX{.kind = ShapeKind::Capsule, .radius = 0.25f, .height = 2.0f, .axis = 0};

struct OverlapCase {
  const char* name;
  ShapeDesc trigger;  // a static trigger at the origin
  glm::quat triggerTurn;
  ShapeDesc mover;  // a kinematic body
  glm::vec3 at;
  glm::quat moverTurn;
  bool overlaps;
  friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(TriggerOverlapTest, APairExactlyWhileTheShapesOverlap) {
  const OverlapCase& c = GetParam();
  PhysicsServer server;
  const PhysicsBody trigger = server.createBody({.shape = c.trigger, .rotation = c.triggerTurn, .isTrigger = true});
  const PhysicsBody mover =
      server.createBody({.shape = c.mover, .kind = BodyKind::Kinematic, .position = c.at, .rotation = c.moverTurn});
  std::vector<BodyPair> pairs;
  // Twice: the second step is one where the body has not moved since the last.
  for (int i = 0; i < 2; ++i) {
    server.step(0.02f);
    server.triggerPairs(pairs);
    ASSERT_EQ(pairs.size(), c.overlaps ? 1u : 0u) << "step " << i;
    if (c.overlaps) {
      EXPECT_EQ(pairs[0].a, trigger);
      EXPECT_EQ(pairs[0].b, mover);
    }
  }
}

// Half a unit apart in the cases below is a face-to-face touch of two unit boxes; a unit box
// turned 45 degrees reaches 0.707 from its centre; the edge cases are two unit boxes turned
// about different axes, which only an axis across an edge of each can tell apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerOverlapTest,
    ::testing::Values(
        OverlapCase{"BoxesFaceInFace", kUnitBox, kUpright, kUnitBox, {0.9f, 0, 0}, kUpright, true},
        OverlapCase{"BoxesFaceToFaceOnlyTouch", kUnitBox, kUpright, kUnitBox, {1.0f, 0, 0}, kUpright, false},
        OverlapCase{"TurnedBoxReachesInWithItsEdge", kUnitBox, kUpright, kUnitBox, {1.15f, 0, 0}, turn(45, {0, 1, 0}), true},
        OverlapCase{"TurnedBoxFallsShort", kUnitBox, kUpright, kUnitBox, {1.25f, 0, 0}, turn(45, {0, 1, 0}), false},
        OverlapCase{"BoxesTurnedApartCrossEdges", kUnitBox, turn(45, {0, 0, 1}), kUnitBox, {0.75f, 0.75f, 0.75f},
                    turn(45, {1, 0, 0}), true},
        OverlapCase{"BoxesTurnedApartOnlyAnEdgeAxisSeparates", kUnitBox, turn(45, {0, 0, 1}), kUnitBox, {0.9f, 0.9f, 0.9f},
                    turn(45, {1, 0, 0}), false},
        OverlapCase{"BallOverACorner", kUnitBox, kUpright, kBall, {0.8f, 0.8f, 0}, kUpright, true},
        OverlapCase{"BallBesideACornerInsideItsBox", kUnitBox, kUpright, kBall, {0.9f, 0.9f, 0}, kUpright, false},
        OverlapCase{"RodLyingInTheTop", kUnitBox, kUpright, kThinRodAlongX, {0, 0.7f, 0}, kUpright, true},
        OverlapCase{"RodLyingAboveTheTop", kUnitBox, kUpright, kThinRodAlongX, {0, 0.8f, 0}, kUpright, false},
        OverlapCase{"BoxCornerInABallTrigger", kBall, kUpright, kUnitBox, {0.8f, 0.8f, 0}, kUpright, true},
        OverlapCase{"BoxCornerBesideABallTrigger", kBall, kUpright, kUnitBox, {0.9f, 0.9f, 0}, kUpright, false}),
    CaseName{});

class TriggerOverlapWorldTest : public PhysicsFixture {
 public:
  GameObject& kinematicBlock(const glm::vec3& at) {
    GameObject& o = box("block", at, {1, 1, 1}, false);
    o.addComponent<Rigidbody>().setKinematic(true);
    return o;
  }
};

// No lingering at the edges: the step after the shapes part is an exit, however little apart.
TEST_F(TriggerOverlapWorldTest, ThePairEndsOnTheFirstStepTheShapesNoLongerOverlap) {
  Recorder& tile = box("tile", {0, 0, 0}, {1, 1, 1}, true).addComponent<Recorder>();
  GameObject& block = kinematicBlock({0.99f, 0, 0});
  step(3);
  EXPECT_EQ(tile.enters, 1);
  EXPECT_EQ(tile.stays, 3);
  block.transform().setPosition({1.001f, 0, 0});
  step();
  EXPECT_EQ(tile.exits, 1);
  EXPECT_EQ(tile.stays, 3);
}

// A solid static collider joins Bullet's world on its own, not in a batch; a resting kinematic
// trigger it is laid onto hears it all the same.
TEST_F(TriggerOverlapWorldTest, ASolidLaidOntoARestingKinematicTriggerIsEnteredAtTheNextStep) {
  GameObject& sensor = box("sensor", {0, 0, 0}, {1, 1, 1}, true);
  sensor.addComponent<Rigidbody>().setKinematic(true);
  Recorder& heard = sensor.addComponent<Recorder>();
  step(200);  // 4 s at rest: asleep
  box("ground", {0, -0.5f, 0}, {10, 1, 10}, false);
  step();
  EXPECT_EQ(heard.enters, 1);
}

// A simulated body asleep on the ground does not move; tiles laid around it are still found.
TEST_F(TriggerOverlapWorldTest, TilesLaidUnderASleepingSimulatedBodyAreEnteredAtTheNextStep) {
  box("ground", {0, -0.5f, 0}, {10, 1, 10}, false);
  GameObject& crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, false);
  const Rigidbody& body = crate.addComponent<Rigidbody>();
  step(200);
  ASSERT_TRUE(body.isSleeping());
  Recorder& tile = box("tile", {0, 0.5f, 0}, {2, 2, 2}, true).addComponent<Recorder>();
  step();
  EXPECT_EQ(tile.enters, 1);
  EXPECT_TRUE(body.isSleeping()) << "finding it woke nothing";
}

}  // namespace
}  // namespace qf::test
