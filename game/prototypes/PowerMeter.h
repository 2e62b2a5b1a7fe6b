#pragma once
// PowerMeter: a charge that attacks fill and time drains.
//
// Every attack that lands adds its power (CombatSystem gives 20) and restarts a 5-second wait;
// reaching the cap (100) fills the meter and arms the special move. When the wait runs out the
// charge drains at 5 a second, and the first drain step disarms the special move. The drain may
// end just below 0; the next attack adds to that value. Every frame the charge is written to the
// console log, and each wait that begins logs "decrease".

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class PowerMeter : public qf::Behaviour {
 public:
  /// Seconds without an attack before the drain starts.
  static constexpr float kDrainDelay = 5.0f;
  /// Charge drained per second.
  static constexpr float kDrainPerSecond = 5.0f;

  float currentPower = 0.0f;
  float powerCap = 100.0f;
  bool canCastSpecialMove = false;

  /// Charges the meter by `attackPower` (capped, arming the special move) and restarts the drain.
  void OnAttackLands(float attackPower);
  /// Empties the meter and disarms the special move.
  void ResetPower();
  /// The drain: logs "decrease", waits 5 s, then drains once per frame down to 0.
  qf::Routine DryPower();

  /// Logs the charge.
  void update() override;

  static void describe(qf::SchemaBuilder<PowerMeter>& s);

 private:
  qf::RoutineHandle dryPower_;
};
