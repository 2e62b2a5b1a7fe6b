/*
 * Puts the prototype behaviours into the global type registry, each under a string that must be
 * edited separately if its class is renamed.
 */
#include "game/prototypes/RegisterPrototypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/prototypes/CombatSystem.h"
#include "game/prototypes/Dog.h"
#include "game/prototypes/PowerMeter.h"
#include "game/prototypes/PowerMeterView.h"

void registerPrototypeTypes() {
  qf::TypeRegistry& types = qf::TypeRegistry::global();
  types.add<Dog>("Dog");
  types.add<PowerMeter>("PowerMeter");
  types.add<CombatSystem>("CombatSystem");
  types.add<PowerMeterView>("PowerMeterView");
}
