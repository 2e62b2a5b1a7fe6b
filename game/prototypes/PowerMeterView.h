#pragma once
// PowerMeterView: shows a power meter on the screen -- its charge as a bar and a number, and a
// prompt once the special move is armed. Scene glue for the prototypes scene; the meter itself
// shows nothing.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace qf {
class Slider;
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class PowerMeter;

class PowerMeterView : public qf::Behaviour {
 public:
  qf::Ref<PowerMeter> meter;
  /// The bar (value = charge / cap).
  qf::Ref<qf::Slider> bar;
  /// The charge as a whole number, or `specialText` while the special move is armed.
  qf::Ref<qf::Text> label;
  std::string specialText = "SPECIAL MOVE!";
  /// Bar colours while charging and while armed.
  qf::Color chargingColor = qf::Color::fromBytes(255, 200, 40);
  qf::Color armedColor = qf::Color::fromBytes(255, 60, 140);

  void lateUpdate() override;

  static void describe(qf::SchemaBuilder<PowerMeterView>& s);
};
