/*
 * Casts rays at box colliders in a headless physics world and checks which object they meet,
 * where, and when a change to a collider becomes visible to them. The table of cases shares one
 * layout, a trigger box in front of a solid one, and varies the ray's origin, direction, length
 * and layer mask. The later tests move, scale and turn boxes between rays. There a step must run
 * between changing the transform of a collider already in the world and casting the ray that
 * should see it, while a newly made collider is met without one.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

// `distance` is in world units from the origin whatever the length of `direction`, and is not
// looked at when `expected` is null.
struct RayCase {
  const char* name;
  glm::vec3 origin;
  glm::vec3 direction;
  float maxDistance;
  std::uint32_t mask;
  const char* expected;  // nullptr: no hit
  float distance;
};

class RaycastTest : public PhysicsFixture, public ::testing::WithParamInterface<RayCase> {
 protected:
  RaycastTest() {
    // Along +z: a trigger on layer 3 (front face at z = 4.5), a solid box on layer 0 (9.5).
    GameObject& trigger = box("trigger", {0, 0, 5}, {1, 1, 1}, true);
    trigger.setLayer(3);
    box("wall", {0, 0, 10}, {1, 1, 1}, false);
  }
};

TEST_P(RaycastTest, NearestHitWithinLengthAndMask) {
  const RayCase& c = GetParam();
  auto hit = physics.raycast(c.origin, c.direction, c.maxDistance, c.mask);
  if (!c.expected) {
    // The message after << is evaluated only when the check fails, that is when there is a hit, so
    // an empty result is not dereferenced.
    EXPECT_FALSE(hit.has_value()) << hit->gameObject->name();
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject->name(), c.expected);
  EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  // This sum and the normal below hold only for rays along +z that meet a front face. A case that
  // hits from another direction would need its own expected point and normal.
  EXPECT_NEAR(hit->point.z, c.origin.z + c.distance, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
}

// Bit n of a mask stands for layer n, so layer 3 alone is the value 8.
constexpr std::uint32_t kLayer0 = 1u << 0;
constexpr std::uint32_t kLayer3 = 1u << 3;
constexpr float kFar = std::numeric_limits<float>::infinity();

// With the origin at z = 5, inside the trigger, the ray passes on to the wall's face at 9.5, which
// is 4.5 away. The direction of length 7 still gives 4.5, not 4.5 / 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastTest,
    ::testing::Values(RayCase{"triggersAreHit", {0, 0, 0}, {0, 0, 1}, 100, kAllLayers, "trigger", 4.5f},
                      RayCase{"maskSkipsTheTrigger", {0, 0, 0}, {0, 0, 1}, 100, kLayer0, "wall", 9.5f},
                      RayCase{"onlyTheTriggersLayer", {0, 0, 0}, {0, 0, 1}, 100, kLayer3, "trigger", 4.5f},
                      RayCase{"tooShort", {0, 0, 0}, {0, 0, 1}, 4.4f, kAllLayers, nullptr, 0},
                      RayCase{"lengthReachesTheWallOnly", {0, 0, 0}, {0, 0, 1}, 9.6f, kLayer0, "wall", 9.5f},
                      RayCase{"infiniteLength", {0, 0, 0}, {0, 0, 1}, kFar, kLayer0, "wall", 9.5f},
                      RayCase{"directionNeedNotBeUnit", {0, 0, 0}, {0, 0, 7}, 100, kAllLayers, "trigger", 4.5f},
                      RayCase{"originInsideIsIgnored", {0, 0, 5}, {0, 0, 1}, 100, kAllLayers, "wall", 4.5f},
                      RayCase{"emptyMask", {0, 0, 0}, {0, 0, 1}, 100, 0u, nullptr, 0},
                      RayCase{"zeroDirection", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, nullptr, 0},
                      RayCase{"pointingAway", {0, 0, 0}, {0, 0, -1}, 100, kAllLayers, nullptr, 0}),
    qf::test::CaseName{});

class RaycastSyncTest : public PhysicsFixture {};

TEST_F(RaycastSyncTest, NewCollidersAreHitAtOnceAndMovedOnesAfterTheNextStep) {
  GameObject& ground = box("ground", {0, 0, 0}, {2, 1, 2}, false);
  // Casts afresh on every call, so each check sees the world as it is at that moment.
  auto down = [&](float x) { return physics.raycast({x, 10, 0}, {0, -1, 0}, 20.0f); };
  ASSERT_TRUE(down(0).has_value()) << "a collider made this frame is already in the world";
  EXPECT_NEAR(down(0)->point.y, 0.5f, 1e-4f);
  EXPECT_NEAR(down(0)->normal.y, 1.0f, 1e-4f);

  ground.transform().setPosition({10, 0, 0});
  step();
  EXPECT_FALSE(down(0).has_value());
  ASSERT_TRUE(down(10).has_value()) << "a static collider follows its transform";

  ground.transform().setLocalScale({1, 4, 1});
  step();
  // Height 1 scaled by 4 puts the top at half of 4, y = 2.
  EXPECT_NEAR(down(10)->point.y, 2.0f, 1e-4f) << "and its scale";
}

TEST_F(RaycastSyncTest, ABoxUnderATurnedScaledParentIsTurnedWithItsCentre) {
  // Parent at x = 5 turned a quarter about y (its +z is the world's +x) and doubled; the box's
  // own scale stretches it along its z, its centre sits 1 ahead: world centre (11, 0, 0), half
  // extents 3 along x and 1 along z.
  GameObject& parent = scene().createObject("parent");
  parent.transform().setLocalPose({5, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), {2, 2, 2});
  GameObject& wall = box("wall", {0, 0, 0}, {1, 1, 1}, false, &parent);
  wall.transform().setLocalPose({0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 3});
  wall.getComponent<BoxCollider>()->setCenter({0, 0, 1});
  auto down = [&](float x, float z) { return physics.raycast({x, 10, z}, {0, -1, 0}, 20.0f); };
  // The centre offset 1 is scaled by 3 and then by 2, which puts it 6 ahead of the parent, at x =
  // 11. The box spans x from 8 to 14 and z from -1 to 1, so 13.5 is inside and z = 1.5 is not.
  ASSERT_TRUE(down(13.5f, 0).has_value());
  EXPECT_NEAR(down(13.5f, 0)->point.y, 1.0f, 1e-4f);
  EXPECT_FALSE(down(11, 1.5f).has_value()) << "the shape is turned too: narrow across";

  // Turned back, after the next step: centre (5, 0, 6), long along z.
  parent.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
  step();
  EXPECT_FALSE(down(13.5f, 0).has_value());
  // The box now spans z from 3 to 9 and x from 4 to 6.
  ASSERT_TRUE(down(5, 8.5f).has_value());
  EXPECT_NEAR(down(5, 8.5f)->point.y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace qf::test
