// A trigger volume and a body moving through it: enter once, stay on every fixed step (0.02 s),
// exit once. Run it: build/release/samples/trigger_volume
#include <cstdio>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Counts what happens to its trigger.
class Gate : public qf::Behaviour {
 public:
  int enters = 0, stays = 0, exits = 0;
  void onTriggerEnter(qf::Collider& other) override {
    ++enters;
    std::printf("enter: %s\n", other.gameObject().name().c_str());
  }
  void onTriggerStay(qf::Collider& /*other*/) override { ++stays; }
  void onTriggerExit(qf::Collider& other) override {
    ++exits;
    std::printf("exit: %s after %d stays\n", other.gameObject().name().c_str(), stays);
  }
};

// Moves its object along +z at a fixed speed (a kinematic body: moved by its transform).
class Mover : public qf::Behaviour {
 public:
  void update() override { transform().translate({0.0f, 0.0f, 5.0f * engine().time().deltaTime}, qf::Space::World); }
};

}  // namespace

int main() {
  qf::Engine engine(qf::EngineDesc{.headless = true});
  engine.addModule<qf::PhysicsWorld>();
  Gate* gate = nullptr;
  engine.scenes().registerScene("Triggers", [&](qf::Scene& s) {
    qf::GameObject& volume = s.createObject("Gate");
    volume.transform().setPosition({0, 0, 5});
    volume.addComponent<qf::BoxCollider>().setTrigger(true);  // a static trigger, 1 unit a side
    gate = &volume.addComponent<Gate>();

    qf::GameObject& ball = s.createObject("Ball");
    ball.addComponent<qf::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    ball.addComponent<qf::Rigidbody>().setKinematic(true);  // a moving side: triggers need one
    ball.addComponent<Mover>();
    return qf::Status{};
  });
  if (!engine.scenes().loadNow("Triggers")) return 2;
  engine.run(150, 1.0f / 60.0f);  // 2.5 s at 5 units/s: through the gate and out
  std::printf("enters %d, stays %d, exits %d\n", gate->enters, gate->stays, gate->exits);
  return gate->enters == 1 && gate->exits == 1 && gate->stays > 5 ? 0 : 1;
}
