/*
 * Makes the upgrade button's usability and colour follow whether the player can afford a step.
 */
#include "game/finale/UpgradeButtonLook.h"

#include "engine/core/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/finale/SkillManager.h"

void UpgradeButtonLook::lateUpdate() {
  const SkillManager* s = skill.get();
  if (!s) return;
  // Asks the same question that increasePower asks before charging, so the look and the purchase
  // follow one rule. Repeating it each frame picks up a changed balance without any notification.
  const bool payable = s->canPay();
  if (qf::Button* b = button.get()) b->interactable = payable;
  if (qf::Image* i = image.get()) i->color = payable ? payableColor : lockedColor;
}

void UpgradeButtonLook::describe(qf::SchemaBuilder<UpgradeButtonLook>& s) {
  s.field("skill", &UpgradeButtonLook::skill)
      .field("button", &UpgradeButtonLook::button)
      .field("image", &UpgradeButtonLook::image)
      .field("payableColor", &UpgradeButtonLook::payableColor)
      .field("lockedColor", &UpgradeButtonLook::lockedColor);
}
