/*
 * Sells power upgrades for diamonds. The diamond count and power level are read from the settings
 * store, while the bar's progress is read from the slider, which start fills from the game
 * manager. A purchase writes the store inside one transaction, then updates the manager's copies
 * and the texts. The panel is refreshed each frame until the game starts.
 */
#include "game/finale/SkillManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/FloatText.h"
#include "game/common/Saturating.h"
#include "game/common/SettingsKeys.h"
#include "game/control/GameManager.h"
#include "game/common/Sounds.h"

void SkillManager::start() {
  if (sliderLevelup && GameManager::instance) sliderLevelup->setValue(GameManager::instance->percentLevelup);
}

void SkillManager::showPower() {
  if (textPower && GameManager::instance) textPower->setText(floatText(GameManager::instance->powerStatBonus));
}

void SkillManager::update() {
  GameManager* gm = GameManager::instance.get();
  // Once isStarted is set, this method does nothing more, so the panel is closed a single time and
  // the texts are no longer refreshed here.
  if (isStarted || !gm) return;
  showPower();
  if (textAmount) textAmount->setText(std::to_string(amountForPower));
  if (gm->isGameStarted) {
    if (panelSkin) panelSkin->setActive(false);
    isStarted = true;
  }
}

bool SkillManager::canPay() const {
  const qf::SettingsStore* store = engine().module<qf::SettingsStore>();
  // A balance equal to the price is enough; without a store nothing can be paid.
  return store && store->get(SettingsKeys::NbDiams) >= amountForPower;
}

void SkillManager::increasePower() {
  qf::SettingsStore* store = engine().module<qf::SettingsStore>();
  GameManager* gm = GameManager::instance.get();
  if (!store || !gm) return;
  // Checked before any write, so the subtraction below cannot take the balance under zero.
  if (!canPay()) return;
  const int d = store->get(SettingsKeys::NbDiams);
  const int p = store->get(SettingsKeys::PowerStatBonus);
  Sounds::play(engine(), Sounds::Button);
  // The price and what it buys reach the store together (a kill between them would lose the
  // diamonds or keep them with the step bought).
  qf::SettingsStore::Transaction purchase(*store);
  store->set(SettingsKeys::NbDiams, d - amountForPower);
  const float bar = sliderLevelup ? sliderLevelup->value() : 0.0f;
  // The purchase that finds the bar full is charged like the others, but empties the bar and
  // raises the power instead of adding a tenth. At 0.3 a purchase gives 0.4; at 1.0 it gives 0 and
  // turns a power of 400 into 600, if the range allows.
  if (bar >= 1.0f) {
    if (sliderLevelup) sliderLevelup->setValue(0.0f);
    store->set(SettingsKeys::PercentLevelup, 0.0f);
    // The power stops at the top of its range; what the game holds is what is stored.
    const int raised = std::min(saturatingAdd(p, 200), SettingsKeys::PowerStatBonus.max);
    store->set(SettingsKeys::PowerStatBonus, raised);
    gm->powerStatBonus = static_cast<float>(raised);
  } else {
    store->set(SettingsKeys::PercentLevelup, bar + 0.1f);
    if (sliderLevelup) sliderLevelup->setValue(bar + 0.1f);
  }
  // All the store writes must stay above this line to belong to the same purchase.
  purchase.commit();
  // Brings the manager's copy and its label in line with the stored balance: 2500 diamonds become
  // 1500.
  gm->diams = d - amountForPower;
  if (gm->diamsText) gm->diamsText->setText(std::to_string(gm->diams));
  showPower();
}

void SkillManager::describe(qf::SchemaBuilder<SkillManager>& s) {
  s.field("textPower", &SkillManager::textPower)
      .field("textAmount", &SkillManager::textAmount)
      .field("panelSkin", &SkillManager::panelSkin)
      .field("sliderLevelup", &SkillManager::sliderLevelup)
      .op("increasePower", &SkillManager::increasePower);
}
