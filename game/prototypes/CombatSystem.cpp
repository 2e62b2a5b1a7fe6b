/*
 * Turns taps into attacks and lets the meter's state decide which kind each one is.
 */
#include "game/prototypes/CombatSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/input/Input.h"
#include "game/prototypes/PowerMeter.h"

void CombatSystem::Attack() {
  PowerMeter* meter = powerMeter.get();
  if (!meter) return;
  if (meter->canCastSpecialMove) {
    meter->ResetPower();
  } else {
    // From an empty meter with a cap of 100, the fifth quick hit fills it and the sixth attack is
    // the special move.
    meter->OnAttackLands(kAttackPower);
  }
}

void CombatSystem::update() {
  const qf::Input* input = engine().module<qf::Input>();
  if (input && input->tapped()) Attack();
}

void CombatSystem::describe(qf::SchemaBuilder<CombatSystem>& s) {
  s.field("powerMeter", &CombatSystem::powerMeter).op("Attack", &CombatSystem::Attack);
}
