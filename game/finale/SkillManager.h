#pragma once
// SkillManager: the upgrade panel shown before the first touch of a level. It shows the power
// level and the price of one step, closes at the first touch, and its button (`increasePower`)
// spends the stored diamonds: ten purchases fill the bar, the next one empties it and adds 200
// to the power level.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Slider;
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class SkillManager : public qf::Behaviour {
 public:
  qf::Ref<qf::Text> textPower;
  qf::Ref<qf::Text> textAmount;
  qf::Ref<qf::GameObject> panelSkin;
  qf::Ref<qf::Slider> sliderLevelup;

  void start() override;
  void update() override;
  /// Buys one step when the stored diamonds allow it; otherwise changes nothing.
  void increasePower();

  [[nodiscard]] int price() const { return amountForPower; }
  /// True when the stored diamonds pay for one step.
  [[nodiscard]] bool canPay() const;

  static void describe(qf::SchemaBuilder<SkillManager>& s);

 private:
  int amountForPower = 1000;
  bool isStarted = false;

  void showPower();
};
