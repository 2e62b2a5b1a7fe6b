/*
 * Derives the overfill band, the warning state, the fill colour and the scale from one reading of
 * the ink. The warning state is settled before the pulse, because colour and scale follow it in
 * the same frame.
 */
#include "game/ink/InkGaugeLook.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/common/Sounds.h"
#include "game/control/GameManager.h"
#include "game/ink/Encre.h"
#include "game/ink/IncreaseEncre.h"

void InkGaugeLook::start() {
  // Has to be read before lateUpdate() tints the fill: this colour is put back whenever the gauge
  // is not warning.
  if (const qf::Image* f = fill.get()) normalColor_ = f->color;
  if (qf::GameObject* w = warning.get()) w->setActive(false);
}

void InkGaugeLook::lateUpdate() {
  const IncreaseEncre* g = gauge.get();
  const Encre* ink = g ? g->encreModel() : nullptr;
  if (!ink) return;
  const float amount = ink->amount();

  // With a span of 200, ink 50 above full fills a quarter of the band; a span of zero or less
  // gives an empty band instead of a division by zero.
  if (qf::Image* band = overfill.get())
    band->setFillAmount(overfillSpan > 0.0f ? (amount - static_cast<float>(Encre::ENCRE_MAX)) / overfillSpan : 0.0f);

  // Once the run has turned into the throw the ink can no longer be lost: nothing to warn of.
  const GameManager* gm = GameManager::instance.get();
  const bool low = amount <= lowInk && !(gm && gm->isModeLancer);
  // With the defaults, ink hovering between 40 and 45 after a warning stays silent until it has
  // passed 45.
  if (amount > lowInk + rearmMargin) armed_ = true;
  if (low && !warning_ && armed_) {
    Sounds::play(engine(), Sounds::LowInk);
    armed_ = false;
  }
  if (low != warning_) {
    warning_ = low;
    pulseTime_ = 0.0f;
    if (qf::GameObject* w = warning.get()) w->setActive(low);
  }

  float pulse = 0.0f;  // 0..1, a smooth beat while low
  if (warning_) {
    pulseTime_ += engine().time().deltaTime;
    // Starts at 0 and peaks at 1 half a beat later: at 3 beats a second that is after 1/6 s, when
    // the default scale is 1.12.
    pulse = 0.5f - 0.5f * std::cos(glm::two_pi<float>() * pulseRate * pulseTime_);
  }
  if (qf::Image* f = fill.get()) f->color = warning_ ? qf::lerp(lowColor, qf::Color{1.0f, 1.0f, 1.0f, lowColor.a}, 0.35f * pulse) : normalColor_;
  const float s = 1.0f + pulseDepth * pulse;
  transform().setLocalScale({s, s, 1.0f});
}

void InkGaugeLook::describe(qf::SchemaBuilder<InkGaugeLook>& s) {
  s.field("gauge", &InkGaugeLook::gauge)
      .field("fill", &InkGaugeLook::fill)
      .field("overfill", &InkGaugeLook::overfill)
      .field("overfillSpan", &InkGaugeLook::overfillSpan)
      .field("lowInk", &InkGaugeLook::lowInk)
      .field("rearmMargin", &InkGaugeLook::rearmMargin)
      .field("lowColor", &InkGaugeLook::lowColor)
      .field("pulseRate", &InkGaugeLook::pulseRate)
      .field("pulseDepth", &InkGaugeLook::pulseDepth)
      .field("warning", &InkGaugeLook::warning);
}
