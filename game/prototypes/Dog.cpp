/*
 * Steers a companion towards a point beside and ahead of its target: each update picks the goal,
 * turns towards it, then steps along the new facing. Without a target nothing runs, not even the
 * offset timer.
 */
#include "game/prototypes/Dog.h"

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Rotation.h"
#include "engine/core/Schema.h"
#include "engine/services/Random.h"

float Dog::Remap(float from, float fromMin, float fromMax, float toMin, float toMax) {
  // The source range must not be empty, as its width is the divisor.
  return toMin + (from - fromMin) / (fromMax - fromMin) * (toMax - toMin);
}

float Dog::speedAt(float d) {
  if (d < 2.0f) return 0.0f;
  // At 2 units the speed jumps from 0 to 3.5; at 4 units it is 6 + 0.5 = 6.5.
  if (d < 10.0f) return Remap(d, 0.0f, 10.0f, 0.0f, 15.0f) + 0.5f;
  return 15.0f;
}

float Dog::sideOffset(float targetX, float drawn) {
  if (targetX <= -6.0f) return 3.0f;
  if (targetX > 6.0f) return -3.0f;
  return drawn;
}

void Dog::update() {
  const qf::GameObject* target = Player.get();
  if (!target) return;
  const float dt = engine().time().deltaTime;
  time += dt;
  if (time >= kOffsetPeriod) {
    decallLongTime = static_cast<float>(qf::Random::range(-6, 6));
    time = 0.0f;
  }
  const glm::vec3 p = target->transform().position();
  qf::Transform& self = transform();
  const glm::vec3 d = self.position();
  const glm::vec3 goal{p.x + sideOffset(p.x, decallLongTime), p.y, p.z + 1.0f};

  // Height is left out, so the heading stays level; the distance below does include it.
  const glm::quat towards = qf::rotation::look({goal.x - d.x, 0.0f, goal.z - d.z});
  self.setRotation(qf::rotation::rotateTowards(self.rotation(), towards, kTurnDegreesPerSecond * dt));

  const float distance = glm::length(d - goal);
  if (distance < 2.0f)
    if (qf::Animator* a = animator.get()) a->setBool("isGameOver", true);
  self.translate(glm::vec3(0.0f, 0.0f, speedAt(distance) * dt), qf::Space::Self);
}

void Dog::describe(qf::SchemaBuilder<Dog>& s) {
  s.field("Player", &Dog::Player).field("animator", &Dog::animator);
}
