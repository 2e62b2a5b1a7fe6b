#pragma once
// UpgradeButtonLook: the upgrade panel's buy button looks and acts disabled while the stored
// diamonds do not pay for a step (a grey button that ignores presses), and lively otherwise.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace qf {
class Button;
class Image;
template <class T>
class SchemaBuilder;
}  // namespace qf

class SkillManager;

class UpgradeButtonLook : public qf::Behaviour {
 public:
  qf::Ref<SkillManager> skill;
  qf::Ref<qf::Button> button;
  qf::Ref<qf::Image> image;
  qf::Color payableColor = qf::Color::fromBytes(255, 170, 40);
  qf::Color lockedColor = qf::Color::fromBytes(150, 150, 160, 200);

  void lateUpdate() override;

  static void describe(qf::SchemaBuilder<UpgradeButtonLook>& s);
};
