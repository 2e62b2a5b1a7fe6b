/*
 * Handles the painter's pickup of a diamond: count it, play its sound, leave a burst, then remove
 * the object unless edit mode is on.
 */
#include "game/track/Diams.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/track/initColorEffect.h"
#include "game/common/Sounds.h"

void Diams::onTriggerEnter(qf::Collider& other) {
  if (isValid || !other.gameObject().compareTag(Tags::Painter)) return;
  // Marked before anything else so that a second trigger contact cannot count the diamond again,
  // even where edit mode keeps the object.
  isValid = true;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->addDiams();
  Sounds::play(engine(), Sounds::Diamond);

  // The burst stays where the diamond was taken (no parent): it does not follow the painter.
  if (const qf::GameObject* burstPf = gm->changeColorEffect.get()) {
    // The position is the painter's, not the diamond's: a painter at x 1, z 10 puts the burst at
    // (1, 2, 11).
    const glm::vec3 at = other.transform().position();
    qf::GameObject& burst = scene().instantiate(*burstPf, {at.x, 2.0f, at.z + 1.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* effect = burst.getComponent<initColorEffect>()) effect->init(ColorWallType::PINK);
    burst.transform().setLocalScale(glm::vec3(kBurstScale));
  }
  if (!gm->getIsEditMod()) scene().destroy(gameObject());
}

void Diams::describe(qf::SchemaBuilder<Diams>& /*s*/) {}
