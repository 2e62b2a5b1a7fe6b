/*
 * Polls the joystick and the run's state, and deactivates its own object as soon as either ends
 * the hint.
 */
#include "game/display/SteerHint.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "game/control/GameManager.h"
#include "game/player/FloatedJoystick.h"

void SteerHint::update() {
  const GameManager* gm = GameManager::instance.get();
  // The absolute value makes left and right count alike: with 0.35, a deflection of -0.4 ends the
  // hint and 0.3 does not.
  const bool steered = joystick && std::abs(joystick->Horizontal()) >= steerDeflection;
  const bool runOver = GameManager::gameOver || (gm && gm->isModeLancer);
  if (steered || runOver) gameObject().setActive(false);
}

void SteerHint::describe(qf::SchemaBuilder<SteerHint>& s) {
  s.field("joystick", &SteerHint::joystick).field("steerDeflection", &SteerHint::steerDeflection);
}
