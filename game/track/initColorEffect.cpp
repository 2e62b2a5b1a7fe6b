/*
 * Tints a burst's emitters with one palette colour, looked up once through the GameManager and
 * written to each emitter's startColor.
 */
#include "game/track/initColorEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/render/ParticleEmitter.h"
#include "game/control/GameManager.h"

void initColorEffect::init(ColorWallType colorWallType) {
  const int value = static_cast<int>(colorWallType);
  // The range check comes before the palette lookup, so painterColorOf only gets values from 0 to
  // kColorWallTypeCount - 1.
  if (value < 0 || value >= kColorWallTypeCount) return;
  const GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const qf::Color c = gm->painterColorOf(colorWallType);
  if (auto* own = gameObject().getComponent<qf::ParticleEmitter>()) own->startColor = c;
  for (const qf::Ref<qf::ParticleEmitter>* p : {&p1, &p2, &p3, &p4})
    if (qf::ParticleEmitter* e = p->get()) e->startColor = c;
}

void initColorEffect::describe(qf::SchemaBuilder<initColorEffect>& s) {
  s.field("p1", &initColorEffect::p1).field("p2", &initColorEffect::p2).field("p3", &initColorEffect::p3).field("p4", &initColorEffect::p4);
}
