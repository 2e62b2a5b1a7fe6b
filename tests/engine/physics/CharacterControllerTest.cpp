#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace qf::test {
namespace {

class CharacterControllerTest : public PhysicsFixture {
 protected:
  CharacterControllerTest() {
    // Ground with its top at y = 0, a wall whose face is at x = 2.
    box("ground", {0, -0.5f, 0}, {40, 1, 40}, false);
    box("wall", {2.5f, 2, 0}, {1, 4, 40}, false);
    GameObject& o = scene().createObject("runner");
    o.transform().setPosition({0, 3, 0});
    cc = &o.addComponent<CharacterController>();  // radius 0.5, height 2: the centre rests at y = 1
  }
  glm::vec3 at() const { return cc->transform().position(); }
  CharacterController* cc = nullptr;
};

TEST_F(CharacterControllerTest, MovedDownAtConstantSpeedItStandsOnTheGround) {
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 30; ++i) cc->move({0, -100.0f * dt, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(cc->collisionFlags().below);
  const float y = at().y;
  EXPECT_NEAR(y, 1.0f, 0.02f);
  for (int i = 0; i < 30; ++i) {
    cc->move({0, -100.0f * dt, 0});
    EXPECT_NEAR(at().y, y, 1e-4f) << "frame " << i;
  }
}

TEST_F(CharacterControllerTest, ItSlidesAlongAWallItRunsInto) {
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 10; ++i) cc->move({0, -100.0f * dt, 0});
  // Running diagonally into the wall while falling: x stops at the wall, z goes on.
  for (int i = 0; i < 60; ++i) cc->move(glm::vec3(5.0f, -100.0f, 5.0f) * dt);
  EXPECT_NEAR(at().x, 2.0f - 0.5f, 0.03f);
  EXPECT_NEAR(at().z, 5.0f, 0.05f) << "the part along the wall is kept";
  EXPECT_NEAR(at().y, 1.0f, 0.02f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(cc->collisionFlags().sides);
}

TEST_F(CharacterControllerTest, TriggersAndItsOwnChildrenNeverStopIt) {
  box("tile", {0, 0.5f, 3}, {2, 1, 2}, true);
  box("childBox", {0, 3, 0.6f}, {1, 1, 1}, false, &cc->gameObject());
  for (int i = 0; i < 5; ++i) cc->move({0, -1, 0});
  cc->move({0, 0, 6});
  EXPECT_NEAR(at().z, 6.0f, 1e-4f);
  EXPECT_FALSE(cc->collisionFlags().sides);
}

TEST_F(CharacterControllerTest, ASolidOnALayerItDoesNotMeetIsNoObstacle) {
  GameObject& fence = box("fence", {0, 1, 3}, {4, 2, 0.5f}, false);
  fence.setLayer(5);
  physics.setLayerCollisions(5, ~1u);  // every layer but the character's (0)
  for (int i = 0; i < 5; ++i) cc->move({0, -1, 0});
  cc->move({0, 0, 6});
  EXPECT_NEAR(at().z, 6.0f, 1e-4f);
  EXPECT_FALSE(cc->collisionFlags().sides);
  physics.setLayerCollisions(5, kAllLayers);
  cc->move({0, 0, -6});
  EXPECT_GT(at().z, 3.0f) << "meeting again, the fence stops it";
}

TEST_F(CharacterControllerTest, ReleasedBlocksArePushedAsideNotInTheWay) {
  for (int i = 0; i < 5; ++i) cc->move({0, -1, 0});
  GameObject& block = box("block", {0, 0.5f, 2}, {1, 1, 1}, false);
  auto& rb = block.addComponent<Rigidbody>();
  rb.setKinematic(true);
  // Standing, a kinematic block stops the runner like a wall.
  cc->move({0, 0, 3});
  EXPECT_NEAR(at().z, 2.0f - 0.5f - 0.5f, 0.03f);
  EXPECT_TRUE(cc->collisionFlags().sides);
  // Released, it no longer does: the runner goes on at full speed and shoves it forward.
  rb.setKinematic(false);
  for (int i = 0; i < 30; ++i) {
    cc->move({0, -0.1f, 0.1f});
    step();
  }
  EXPECT_NEAR(at().z, 1.0f + 3.0f, 0.03f);
  EXPECT_GT(block.transform().position().z, 2.5f);
}

TEST_F(CharacterControllerTest, ItIsNotGroundedInTheAir) {
  cc->move({0, -0.5f, 0});
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_NEAR(at().y, 2.5f, 1e-5f);
}

}  // namespace
}  // namespace qf::test
