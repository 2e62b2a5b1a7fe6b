#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace qf::test {
namespace {

class RigidbodyTest : public PhysicsFixture {
 protected:
  Rigidbody& ball(const glm::vec3& at, GameObject* parent = nullptr) {
    GameObject& o = scene().createObject("ball", parent);
    o.transform().setPosition(at);
    o.addComponent<SphereCollider>();
    return o.addComponent<Rigidbody>();
  }
};

TEST_F(RigidbodyTest, AFallingBodyLandsAndSleepsWithVelocityExactlyZero) {
  box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
  Rigidbody& rb = ball({0, 3, 0});
  step(10);
  EXPECT_LT(rb.velocity().y, 0.0f);
  int steps = 10;
  while (!rb.isSleeping() && steps < 1000) {
    step();
    ++steps;
  }
  ASSERT_TRUE(rb.isSleeping()) << "still awake after " << steps << " steps";
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
  EXPECT_EQ(rb.angularVelocity(), glm::vec3(0.0f));
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f) << "resting on the ground";
  const glm::vec3 rest = rb.transform().position();
  step(20);
  EXPECT_EQ(rb.transform().position(), rest);
}

TEST_F(RigidbodyTest, GravityIsSettableAndActsPerFixedStep) {
  physics.setGravity({0, -30.81f, 0});
  Rigidbody& rb = ball({0, 10, 0});
  step();
  EXPECT_NEAR(rb.velocity().y, -30.81f * 0.02f, 1e-4f);
  physics.setGravity({0, -9.81f, 0});
  step();
  EXPECT_NEAR(rb.velocity().y, (-30.81f - 9.81f) * 0.02f, 1e-4f);
}

TEST_F(RigidbodyTest, ARelativeForceActsInTheBodysFrameOverOneStep) {
  Rigidbody& rb = ball({0, 10, 0});
  rb.setUseGravity(false);
  rb.setMass(2.0f);
  // Turned a quarter to the right: its forward (+z) is world +x.
  rb.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  rb.addRelativeForce({0, 0, 100});
  step();
  const glm::vec3 v = rb.velocity();
  EXPECT_NEAR(v.x, 100.0f / 2.0f * 0.02f, 1e-4f);
  EXPECT_NEAR(v.y, 0.0f, 1e-6f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
  step();
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f) << "the force acted over one step only";
}

TEST_F(RigidbodyTest, KinematicAndGravitySwitchesHoldAndReleaseTheBody) {
  Rigidbody& rb = ball({0, 5, 0});
  rb.setKinematic(true);
  rb.setUseGravity(false);
  step(10);
  EXPECT_EQ(rb.transform().position(), glm::vec3(0, 5, 0));
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));

  // A kinematic body follows its transform.
  rb.transform().setPosition({1, 5, 0});
  step();
  auto hit = physics.raycast({1, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 5.5f, 1e-3f);

  // Released as a wall block is: not kinematic, gravity on.
  rb.setKinematic(false);
  step(5);
  EXPECT_EQ(rb.transform().position(), glm::vec3(1, 5, 0)) << "no gravity yet";
  rb.setUseGravity(true);
  step(5);
  EXPECT_LT(rb.velocity().y, -0.9f);
  EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-5f) << "nothing pushes it sideways";
  EXPECT_LT(rb.transform().position().y, 5.0f);
}

// Two bodies that the simulation does not move make no contact with each other; the kinematic
// one released onto the ground must meet it from its first simulated step.
TEST_F(RigidbodyTest, AKinematicBodyReleasedWhereItStandsLandsOnTheGround) {
  box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
  Rigidbody& rb = ball({0, 0.49f, 0});
  rb.setKinematic(true);
  step(150);  // long enough for a resting kinematic body to sleep
  rb.setKinematic(false);
  step(120);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f) << "it stands on the ground, not under it";
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesTheColliderMovingWithItsParent) {
  GameObject& carrier = scene().createObject("carrier");
  Rigidbody& rb = ball({0, 5, 0}, &carrier);
  GameObject& body = rb.gameObject();
  rb.setUseGravity(false);
  step();
  scene().destroy(rb);
  step();  // destruction happens at the end of this frame
  ASSERT_EQ(body.getComponent<Rigidbody>(), nullptr);

  carrier.transform().setPosition({3, 0, 0});
  step();
  auto hit = physics.raycast({3, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject->name(), "ball");
  EXPECT_NEAR(hit->point.y, 5.5f, 1e-3f);
  EXPECT_FALSE(physics.raycast({0, 10, 0}, {0, -1, 0}).has_value());
}

TEST_F(RigidbodyTest, ABodyShapedByAChildColliderMovesItsOwnObject) {
  // The painter's layout: the body on the assembly, its colliders on children.
  box("ground", {0, -0.5f, 0}, {40, 1, 400}, false);
  GameObject& assembly = scene().createObject("assembly");
  assembly.transform().setPosition({0, 3, 0});
  auto& rb = assembly.addComponent<Rigidbody>();
  rb.setKinematic(true);
  rb.setUseGravity(false);
  GameObject& roller = box("roller", {1, 2, 0}, {1, 1, 1}, false, &assembly);  // 1 below, 1 aside
  GameObject& sensor = box("sensor", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, true, &assembly);
  step();
  ASSERT_NE(rb.bodyCollider(), nullptr);
  EXPECT_EQ(&rb.bodyCollider()->gameObject(), &roller) << "the solid child shapes the body";

  // Thrown along its forward axis (+z), as the painter is.
  rb.setKinematic(false);
  rb.setUseGravity(true);
  rb.addRelativeForce({0, 0, 500});
  step();
  EXPECT_NEAR(rb.velocity().z, 500.0f * 0.02f, 1e-3f);
  step(400);
  ASSERT_TRUE(rb.isSleeping());
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
  // The assembly moved and the roller, resting on the ground, is where the body is.
  EXPECT_GT(assembly.transform().position().z, 3.0f);
  EXPECT_EQ(roller.transform().localPosition(), glm::vec3(1, -1, 0));
  const glm::vec3 at = roller.transform().position();
  EXPECT_NEAR(at.y, 0.5f, 0.05f);
  auto top = physics.raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->gameObject.get(), &roller);
  EXPECT_NEAR(top->point.y, at.y + 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(glm::vec2(top->point.x - at.x, top->point.z - at.z)), 0.0f, 1e-3f);
  // The trigger child went along with it.
  auto hit = physics.raycast(sensor.transform().position() + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject.get(), &sensor);
}

// The same run twice, in fresh engines: every pose and every callback must match bit for bit.
TEST(PhysicsDeterminism, TheSameRunGivesTheSameResultBitForBit) {
  auto run = [](std::vector<std::string>& log) {
    PhysicsFixture::World w;
    w.box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    w.box("zone", {0, 0.5f, 0}, {6, 1, 6}, true).addComponent<Recorder>(&log);
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 6; ++i) {
      GameObject& b = w.box("block" + std::to_string(i), {0.3f * static_cast<float>(i % 2), 1.0f + 1.1f * static_cast<float>(i), 0.1f * static_cast<float>(i)},
                            {1, 1, 1}, false);
      b.addComponent<Rigidbody>().setAngularVelocity({0.5f, 0.2f * static_cast<float>(i), 0});
      blocks.push_back(&b);
    }
    w.step(150);
    std::vector<float> out;
    for (GameObject* b : blocks) {
      const glm::vec3 p = b->transform().position();
      const glm::quat q = b->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
  };
  std::vector<std::string> logA, logB;
  const std::vector<float> a = run(logA);
  const std::vector<float> b = run(logB);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
  EXPECT_FALSE(logA.empty());
  EXPECT_EQ(logA, logB);
}

TEST_F(RigidbodyTest, DragSlowsTheBodyByOnePlusDragTimesStepPerStep) {
  Rigidbody& rb = ball({0, 0, 0});
  rb.setUseGravity(false);
  rb.setDrag(5.0f);
  rb.setVelocity({10, 0, 0});
  step();
  EXPECT_NEAR(rb.velocity().x, 10.0f / (1.0f + 5.0f * 0.02f), 1e-3f);
}

}  // namespace
}  // namespace qf::test
