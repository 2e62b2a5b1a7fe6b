#pragma once
// A headless engine with the physics module and one empty live scene.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace qf::test {

class PhysicsFixture : public ::testing::Test {
 public:
  /// The same world outside a test fixture (for runs compared with each other).
  struct World;

  PhysicsFixture() : physics(engine.addModule<PhysicsWorld>()) {
    engine.scenes().registerScene("t", [](Scene&) { return Status{}; });
    EXPECT_TRUE(engine.scenes().loadNow("t").ok());
  }

  Scene& scene() { return engine.scene(); }

  /// Runs `n` frames of exactly one fixed step each.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.step(Time::fixedDeltaTime);
  }

  /// An object at `position` with a box collider of `size`.
  GameObject& box(const std::string& name, const glm::vec3& position, const glm::vec3& size, bool trigger,
                  GameObject* parent = nullptr) {
    GameObject& o = scene().createObject(name, parent);
    o.transform().setPosition(position);
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return o;
  }

  Engine engine;
  PhysicsWorld& physics;
};

struct PhysicsFixture::World : PhysicsFixture {
  void TestBody() override {}
};

/// Writes "<object> <hook> <other object>" for every trigger hook it receives.
class Recorder : public Behaviour {
 public:
  explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
  void onTriggerEnter(Collider& other) override { note("enter", other); }
  void onTriggerStay(Collider& other) override { note("stay", other); }
  void onTriggerExit(Collider& other) override { note("exit", other); }

  int enters = 0;
  int stays = 0;
  int exits = 0;

 private:
  void note(const char* hook, Collider& other) {
    const std::string h = hook;
    if (h == "enter") ++enters;
    if (h == "stay") ++stays;
    if (h == "exit") ++exits;
    if (log_) log_->push_back(gameObject().name() + " " + h + " " + other.gameObject().name());
  }
  std::vector<std::string>* log_;
};

}  // namespace qf::test
