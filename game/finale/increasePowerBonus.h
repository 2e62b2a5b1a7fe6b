#pragma once
// increasePowerBonus: the power gauge of the throw. In throw mode, until the throw, it drains
// 0.009 every other frame (at frame rates below 100/s) and every tap raises it by a tenth (back
// to exactly 1 when already full); it writes the throw force, gauge × (power level + 3000).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Image;
template <class T>
class SchemaBuilder;
}  // namespace qf

class increasePowerBonus : public qf::Behaviour {
 public:
  qf::Ref<qf::Image> imgPower;
  qf::Ref<qf::Image> imgBorderPower;
  /// Seconds accumulated towards the next drain tick.
  float time = 0.0f;
  qf::Ref<qf::GameObject> TapText;

  void update() override;
  /// One value of the tap's tween (ignored once the painter is thrown).
  void onTweenValue(float v);

  [[nodiscard]] float gaugeValue() const { return percent; }

  static void describe(qf::SchemaBuilder<increasePowerBonus>& s);

 private:
  float percent = 0.6f;
  bool isVisible = false;

  void publish(float v);
};
