#pragma once
// SharedSample: the last value a curve gave in one pass of the AnimModule, kept for the next
// animator that asks the same.
//
// Copies of one template share their clips (Animator::states), and copies that entered a state
// in the same frame play it at the same clip time: a level's spinning pickups ask one curve for
// one time, one animator after the other, in every frame. A curve's value depends on its keys and
// the time alone, and between two animators' samples no game code runs but what a sample or an
// event starts (an object switched on, an operation called), after which the kept value is
// forgotten: so a kept value is always the one the curve would give again.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

namespace qf {

struct AnimCurve;

struct SharedSample {
  const AnimCurve* curve = nullptr;  // nullptr: nothing kept
  float time = 0.0f;
  glm::vec4 value{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // a Rotation curve's value as a rotation

  [[nodiscard]] bool holds(const AnimCurve& c, float t) const { return curve == &c && time == t; }
  void forget() { curve = nullptr; }
};

}  // namespace qf
