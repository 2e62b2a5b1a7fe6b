/*
 * Checks how physics components get their settings and when these reach the simulated world.
 * Fields are found by name in the type registry and written through the schema, and a ray or a
 * body count then shows what the world made of them. The other tests copy an object with its
 * collider and body, scale round shapes, and replace the scene to see the world emptied. The
 * registry is shared by the whole process, while the engine and its world are new for each test.
 */
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace qf::test {
namespace {

class RegistrationTest : public PhysicsFixture {
 protected:
  // Copies look types up in the process-wide registry (registering twice is a no-op).
  RegistrationTest() { registerPhysicsTypes(registry); }

  // Writes one field through the schema, as the scene loader does.
  template <class V>
  void set(Component& c, const char* type, const char* field, const V& value) {
    // The type must already be registered, as the lookup result is used at once. V must be exactly
    // the field's own type, because the value is written through an untyped pointer: glm::vec3 for
    // "size", bool for "isTrigger".
    const FieldInfo* f = registry.find(type)->schema.field(field);
    // A failure here returns from this helper only; the calling test runs on.
    ASSERT_NE(f, nullptr) << type << "." << field;
    *static_cast<V*>(f->in(&c)) = value;
  }

  // Initialised before the constructor body runs, which passes it on for registration.
  TypeRegistry& registry = TypeRegistry::global();
};

TEST_F(RegistrationTest, EveryTypeHasItsSceneFileFields) {
  // Only the presence of these names is checked, so a type may have further fields.
  const std::pair<const char*, std::vector<const char*>> expected[] = {
      {"BoxCollider", {"enabled", "center", "size", "isTrigger"}},
      {"SphereCollider", {"enabled", "center", "radius", "isTrigger"}},
      {"CapsuleCollider", {"enabled", "center", "radius", "height", "direction", "isTrigger"}},
      {"CharacterController", {"enabled", "center", "radius", "height", "slopeLimit", "skinWidth"}},
      {"Rigidbody", {"enabled", "mass", "drag", "angularDrag", "useGravity", "isKinematic"}},
  };
  // An unknown type ends the test, while a missing field is reported and the rest are still
  // checked.
  for (const auto& [type, fields] : expected) {
    const TypeInfo* info = registry.find(type);
    ASSERT_NE(info, nullptr) << type;
    for (const char* f : fields) EXPECT_NE(info->schema.field(f), nullptr) << type << "." << f;
  }
}

TEST_F(RegistrationTest, LoadedFieldsShapeTheBodyWhenItGoesLive) {
  // Made and filled as the loader does, then attached to a live object.
  std::unique_ptr<Component> made = registry.find("BoxCollider")->create();
  set(*made, "BoxCollider", "size", glm::vec3(2, 4, 2));
  set(*made, "BoxCollider", "center", glm::vec3(0, 1, 0));
  set(*made, "BoxCollider", "isTrigger", true);
  GameObject& o = scene().createObject("loaded");
  // The fields are set before this call, so the body is built from them. No step runs before the
  // ray, which must find the finished shape at once.
  o.attachComponent(std::move(made));
  auto hit = physics.raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f) << "centre 1 + half height 2";
  EXPECT_TRUE(hit->collider->isTrigger());
}

TEST_F(RegistrationTest, ACopyKeepsTheSettingsButNotTheBody) {
  GameObject& o = box("original", {0, 0, 0}, {3, 1, 1}, true);
  auto& rb = o.addComponent<Rigidbody>();
  rb.setMass(4.0f);
  rb.setKinematic(true);
  GameObject& copy = scene().instantiate(o, glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
  auto* c = copy.getComponent<BoxCollider>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->size(), glm::vec3(3, 1, 1));
  EXPECT_TRUE(c->isTrigger());
  EXPECT_EQ(copy.getComponent<Rigidbody>()->mass(), 4.0f);
  EXPECT_TRUE(copy.getComponent<Rigidbody>()->isKinematic());
  // Brings the world up to date without advancing a frame. Original and copy then count as one
  // collider each.
  physics.sync();
  EXPECT_EQ(physics.colliderCount(), 2u);
  auto hit = physics.raycast({10, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  // The original reaches only to x = 1.5, so a ray at x = 10 can meet nothing but the copy.
  // Comparing addresses shows that the copied collider reports its new owner.
  EXPECT_EQ(hit->gameObject.get(), &copy);
}

TEST_F(RegistrationTest, SphereAndCapsuleFollowTheObjectsScale) {
  GameObject& s = scene().createObject("sphere");
  s.transform().setLocalScale({1, 3, 2});
  s.addComponent<SphereCollider>().setRadius(0.5f);  // scaled by the largest axis: 1.5
  GameObject& c = scene().createObject("capsule");
  c.transform().setPosition({10, 0, 0});
  c.transform().setLocalScale({2, 2, 2});
  auto& cap = c.addComponent<CapsuleCollider>();
  cap.setDirection(0);  // along x: 2 × 2 = 4 long, radius 0.5 × 2
  // The y scale of 3 is the largest, so the radius is 0.5 × 3 in every direction.
  EXPECT_NEAR(physics.raycast({0, 10, 0}, {0, -1, 0})->point.y, 1.5f, 1e-3f);
  // Bullet casts rays at capsules by iteration (GJK): a few millimetres off.
  EXPECT_NEAR(physics.raycast({20, 0, 0}, {-1, 0, 0})->point.x, 12.0f, 1e-2f);
  // The capsule's centre is at x = 10: its end lies at 10 + 2 = 12, and its side 1 above the axis.
  EXPECT_NEAR(physics.raycast({10, 10, 0}, {0, -1, 0})->point.y, 1.0f, 1e-2f);
}

TEST_F(RegistrationTest, UnloadingTheSceneEmptiesTheWorld) {
  box("a", {0, 0, 0}, {1, 1, 1}, true);
  box("b", {0, 0, 0}, {1, 1, 1}, false).addComponent<Rigidbody>();
  // The trigger without a Rigidbody and the solid box with one each count as a body.
  step(2);
  ASSERT_EQ(physics.server().bodyCount(), 2u);
  engine.scenes().registerScene("next", [](Scene&) { return Status{}; });
  ASSERT_TRUE(engine.scenes().loadNow("next").ok());
  // The counts must be zero straight after the load, before another step.
  EXPECT_EQ(physics.colliderCount(), 0u);
  EXPECT_EQ(physics.server().bodyCount(), 0u);
  // Stepping the emptied world must work too, and the ray through the old position finds nothing
  // left behind.
  step(2);
  EXPECT_FALSE(physics.raycast({0, 10, 0}, {0, -1, 0}).has_value());
}

}  // namespace
}  // namespace qf::test
