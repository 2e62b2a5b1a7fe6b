/*
 * Copies one power meter's state to a bar and a text label in each late update; the two are looked
 * up separately, so either can be absent without stopping the other.
 */
#include "game/prototypes/PowerMeterView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Schema.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/prototypes/PowerMeter.h"

void PowerMeterView::lateUpdate() {
  const PowerMeter* m = meter.get();
  if (!m) return;
  // A cap of 0 or below gives an empty bar and avoids the division. Power 30 with cap 120 gives
  // 0.25; power 150 is held at 1.
  const float fraction = m->powerCap > 0.0f ? std::clamp(m->currentPower / m->powerCap, 0.0f, 1.0f) : 0.0f;
  if (qf::Slider* b = bar.get()) {
    b->setValue(fraction);
    b->color = m->canCastSpecialMove ? armedColor : chargingColor;
  }
  // The number is not held to the cap as the bar is: 12.5 shows 13, and negative power shows 0.
  if (qf::Text* t = label.get())
    t->setText(m->canCastSpecialMove ? specialText : std::to_string(static_cast<int>(std::lround(std::max(m->currentPower, 0.0f)))));
}

void PowerMeterView::describe(qf::SchemaBuilder<PowerMeterView>& s) {
  s.field("meter", &PowerMeterView::meter)
      .field("bar", &PowerMeterView::bar)
      .field("label", &PowerMeterView::label)
      .field("specialText", &PowerMeterView::specialText)
      .field("chargingColor", &PowerMeterView::chargingColor)
      .field("armedColor", &PowerMeterView::armedColor);
}
