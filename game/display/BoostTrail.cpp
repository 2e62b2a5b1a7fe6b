/*
 * Each late update turns the shared manager's remaining speed bonus into a strength from 0 to 1
 * that drives both effects.
 */
#include "game/display/BoostTrail.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/render/ParticleEmitter.h"
#include "game/control/GameManager.h"

void BoostTrail::lateUpdate() {
  const GameManager* gm = GameManager::instance.get();
  // 2.5 left of 5 gives 0.5; no manager or a maximum of 0 gives 0, avoiding the division.
  const float strength = gm && gm->bonusSpeedMax > 0.0f ? std::clamp(gm->bonusSpeed / gm->bonusSpeedMax, 0.0f, 1.0f) : 0.0f;
  if (qf::ParticleEmitter* e = streaks.get()) e->rateOverTime = fullRate * strength;
  if (qf::GameObject* g = glow.get(); g && g->activeSelf() != (strength > 0.0f)) g->setActive(strength > 0.0f);
}

void BoostTrail::describe(qf::SchemaBuilder<BoostTrail>& s) {
  s.field("streaks", &BoostTrail::streaks).field("fullRate", &BoostTrail::fullRate).field("glow", &BoostTrail::glow);
}
