#pragma once
// SteerHint: the first level's "hold and drag" hint, a hand that presses and sways from side to
// side (its animation). It sits on the hint object, which `GameManager` `hand` names and shows on
// the first level only. It goes away for good the first time the player steers (the joystick is
// pushed sideways past `steerDeflection`), or when the run ends without that (lost, or the throw).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class FloatedJoystick;

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class SteerHint : public qf::Behaviour {
 public:
  /// The steering control whose deflection ends the hint.
  qf::Ref<FloatedJoystick> joystick;
  /// Sideways deflection (0..1) that counts as steering: a press alone does not.
  float steerDeflection = 0.35f;

  void update() override;

  static void describe(qf::SchemaBuilder<SteerHint>& s);
};
