/*
 * Switches the prompt on and off with the game's level-completed flag and, while it is on, drives
 * its scale with a sine of the time shown.
 */
#include "game/display/TapToContinue.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/core/Transform.h"
#include "game/control/GameManager.h"

void TapToContinue::lateUpdate() {
  qf::GameObject* p = prompt.get();
  if (!p) return;
  const bool tapGoesOn = GameManager::levelCompleted;
  if (p->activeSelf() != tapGoesOn) p->setActive(tapGoesOn);
  if (!tapGoesOn) {
    // Reset while hidden, so the pulse starts near scale 1 whenever the prompt appears.
    shownFor_ = 0.0f;
    return;
  }
  shownFor_ += engine().time().deltaTime;
  // With the defaults the first peak, 1.06, comes after about 0.21 seconds, a quarter of a
  // 0.83-second cycle.
  const float s = 1.0f + pulseDepth * std::sin(glm::two_pi<float>() * pulseRate * shownFor_);
  p->transform().setLocalScale({s, s, 1.0f});
}

void TapToContinue::describe(qf::SchemaBuilder<TapToContinue>& s) {
  s.field("prompt", &TapToContinue::prompt).field("pulseRate", &TapToContinue::pulseRate).field("pulseDepth", &TapToContinue::pulseDepth);
}
