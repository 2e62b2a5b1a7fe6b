/*
 * Keeps a charge that attacks raise and a single delayed routine drains.
 */
#include "game/prototypes/PowerMeter.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/services/ConsoleLog.h"

void PowerMeter::OnAttackLands(float attackPower) {
  // Stopping the earlier routine keeps one drain alive; two at once would each take 5 a second and
  // double the rate.
  stopRoutine(dryPower_);
  currentPower += attackPower;
  if (currentPower >= powerCap) {
    canCastSpecialMove = true;
    currentPower = powerCap;
  }
  dryPower_ = startRoutine(DryPower());
}

// A drain still waiting is left to run: unless a new hit replaces it, it wakes, finds 0 and ends.
void PowerMeter::ResetPower() {
  canCastSpecialMove = false;
  currentPower = 0.0f;
}

qf::Routine PowerMeter::DryPower() {
  qf::ConsoleLog::log("decrease");
  co_await qf::waitSeconds(kDrainDelay);
  while (currentPower > 0.0f) {
    canCastSpecialMove = false;
    currentPower -= kDrainPerSecond * engine().time().deltaTime;
    co_await qf::nextFrame();
  }
}

void PowerMeter::update() { qf::ConsoleLog::log(fmt::format("{}", currentPower)); }

void PowerMeter::describe(qf::SchemaBuilder<PowerMeter>& s) {
  s.field("currentPower", &PowerMeter::currentPower)
      .field("powerCap", &PowerMeter::powerCap)
      .field("canCastSpecialMove", &PowerMeter::canCastSpecialMove)
      .op("ResetPower", &PowerMeter::ResetPower);
}
