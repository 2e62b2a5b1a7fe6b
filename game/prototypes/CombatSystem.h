#pragma once
// CombatSystem: every tap is an attack on its power meter -- a special move that spends a full
// meter, otherwise a hit that charges it by 20.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class PowerMeter;

class CombatSystem : public qf::Behaviour {
 public:
  /// Charge one hit adds.
  static constexpr float kAttackPower = 20.0f;

  /// The meter to charge.
  qf::Ref<PowerMeter> powerMeter;

  /// One attack.
  void Attack();
  /// Attacks on a tap.
  void update() override;

  static void describe(qf::SchemaBuilder<CombatSystem>& s);
};
