/*
 * Runs the gauge frame by frame: update shows it on the first active frame, drains it, publishes
 * it, then handles a tap, whose tween feeds its values back through onTweenValue. Both routes
 * write the same percent and end in publish. Once isBlockPOwer is set both return early, so the
 * last published force stays.
 */
#include "game/finale/increasePowerBonus.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/input/Input.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "game/control/GameManager.h"
#include "game/common/Sounds.h"

// Uses the GameManager without a null check, so callers must test it first. With v = 0.6 and
// powerStatBonus = 0, powerBonus becomes 1800.
void increasePowerBonus::publish(float v) {
  GameManager* gm = GameManager::instance.get();
  if (imgPower) imgPower->setFillAmount(v);
  gm->powerBonus = v * (gm->powerStatBonus + 3000.0f);
  gm->percentpowerBonus = v;
}

void increasePowerBonus::onTweenValue(float v) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->isBlockPOwer) return;
  percent = v;
  publish(v);
}

void increasePowerBonus::update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->isBlockPOwer || !gm->isModeLancer) return;
  if (!isVisible) {
    if (imgPower) imgPower->setEnabled(true);
    if (imgBorderPower) imgBorderPower->setEnabled(true);
    percent = 0.6f;
    if (imgPower) imgPower->setFillAmount(0.6f);
    isVisible = true;
    if (TapText) TapText->setActive(true);
  }
  if (time > 0.01f) {
    time = 0.0f;
    percent -= 0.009f;
  } else {
    time += engine().time().deltaTime;
  }
  publish(percent);

  const qf::Input* input = engine().module<qf::Input>();
  if (input && input->tapped()) {
    const float from = percent;
    // The step is not capped below 1: a tap at 0.95 aims for 1.05, and a tap at or above 1 aims
    // for exactly 1.
    const float to = percent < 1.0f ? percent + 0.1f : 1.0f;
    percent = to;
    Sounds::play(engine(), Sounds::Tap);
    if (qf::TweenSystem* tweens = engine().module<qf::TweenSystem>()) {
      // The callback can fire after this component is gone, so it captures a Ref and tests it.
      qf::Ref<increasePowerBonus> self(this);
      tweens->value({.from = from,
                     .to = to,
                     .duration = 0.025f,
                     .onValue = [self](float v) {
                       if (self) self->onTweenValue(v);
                     },
                     .owner = qf::Ref<qf::GameObject>(&gameObject())});
    } else {
      onTweenValue(to);
    }
  }
}

void increasePowerBonus::describe(qf::SchemaBuilder<increasePowerBonus>& s) {
  s.field("imgPower", &increasePowerBonus::imgPower)
      .field("imgBorderPower", &increasePowerBonus::imgBorderPower)
      .field("time", &increasePowerBonus::time)
      .field("TapText", &increasePowerBonus::TapText);
}
