/*
 * Handles a size gate's single use and its sweeping. The gate's kind decides which tag it answers
 * to, and contact with the other tag leaves it unused. The ink change itself is left to the
 * GameManager.
 */
#include "game/track/Increaser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/track/TrackSweeper.h"
#include "game/common/Sounds.h"

void Increaser::start() {
  obj = gameObject();
  // The limit is fixed from the gate's position at this moment: a gate at z 100 gets 117.5. Moving
  // it later does not move the limit.
  if (TrackSweeper* sweeper = TrackSweeper::above(*this))
    sweeper->add(*this, transform().position().z + kRemoveDistance, /*keptInEditMode=*/false);
}

void Increaser::onTriggerEnter(qf::Collider& other) {
  if (isValid) return;
  GameManager* gm = GameManager::instance.get();
  if (!isIncrease && other.gameObject().compareTag(Tags::PlayerGreenBox)) {
    isValid = true;
    if (!gm) return;
    gm->decEncre(kShrinkInk);
    Sounds::play(engine(), Sounds::Shrink);
    // The explosion gets no parent, so it is not removed along with the gate destroyed just below.
    if (const qf::GameObject* boomPf = gm->explosionEffect.get()) {
      qf::GameObject& boom = scene().instantiate(*boomPf, transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      boom.transform().setLocalScale(glm::vec3(kExplosionScale));
    }
    // A shrink gate goes in edit mode too, whereas a grow gate stays there, already used.
    scene().destroy(gameObject());
  } else if (isIncrease && other.gameObject().compareTag(Tags::Painter)) {
    isValid = true;
    if (!gm) return;
    // A painter at its smallest gets a little more back.
    gm->incEncre(gm->lvlPainter <= 0 ? 4.0f : 3.0f);
    Sounds::play(engine(), Sounds::Grow);
    if (!gm->getIsEditMod()) scene().destroy(gameObject());
  }
}

void Increaser::describe(qf::SchemaBuilder<Increaser>& s) {
  s.field("isIncrease", &Increaser::isIncrease).field("obj", &Increaser::obj);
}
