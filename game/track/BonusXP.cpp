/*
 * Handles a gate that hands its multiplier, as a number and as text, to the GameManager when the
 * painter enters its trigger.
 */
#include "game/track/BonusXP.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextMesh.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"

namespace {
constexpr const char* kGrantsNothing = "0";
}

void BonusXP::awake() {
  // The text alone decides whether a gate grants: multi is not tested, so the two fields must be
  // kept in step.
  if (multiStr == kGrantsNothing) return;
  if (auto* label = gameObject().getComponentInChildren<qf::TextMesh>()) label->text = multiStr;
}

void BonusXP::onTriggerEnter(qf::Collider& other) {
  if (!other.gameObject().compareTag(Tags::Painter) || multiStr == kGrantsNothing) return;
  // Set before the manager is looked up, so passed() turns true even when there is no GameManager
  // to take the multiplier.
  isValid = true;
  if (auto* anim = gameObject().getComponent<qf::Animator>()) anim->setEnabled(true);
  if (GameManager* gm = GameManager::instance.get()) {
    gm->multi = multi;
    gm->multiStr = multiStr;
  }
}

void BonusXP::describe(qf::SchemaBuilder<BonusXP>& s) {
  s.field("multi", &BonusXP::multi).field("multiStr", &BonusXP::multiStr);
}
