/*
 * Runs the throw in steps that share their state through the game manager. The first swaps the
 * real painter for its copy; the second swaps them back, shows the rating and launches; the last
 * sets a flag that the score logic waits on. Each step does nothing without a manager.
 */
#include "game/finale/ThrowBonus.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/control/GameManager.h"
#include "game/finale/Throw.h"

// Each limit belongs to the higher rating: 0.69 is "Good", 0.7 is "Amazing" and 0.95 is "Perfect".
const char* ThrowBonus::ratingFor(float p) {
  if (p < 0.4f) return "";
  if (p < 0.7f) return "Good";
  if (p < 0.95f) return "Amazing";
  return "Perfect";
}

void ThrowBonus::begin() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (gm->painterColorFactice && gm->painterColor) {
    auto* to = gm->painterColorFactice->getComponent<qf::MeshRenderer>();
    auto* from = gm->painterColor->getComponent<qf::MeshRenderer>();
    // The material is shared, not duplicated, so the copy takes the real roller's look without a
    // second material to keep up to date.
    if (to && from) to->setSharedMaterial(from->sharedMaterialPtr());
  }
  // Removes the body component alone; the roller object itself stays, and go launches the body on
  // the container.
  if (gm->painterColor)
    if (auto* rb = gm->painterColor->getComponent<qf::Rigidbody>()) scene().destroy(*rb);
  if (gm->painterContainer) gm->painterContainer->setActive(false);
  // Activating the copy is what makes an InertCopy on it take over the originals' poses, so
  // anything that changes those poses must happen before this.
  if (gm->ContainerFactice) gm->ContainerFactice->setActive(true);
}

void ThrowBonus::go() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const float p = gm->percentpowerBonus;
  const char* rating = ratingFor(p);
  if (textGood) textGood->setText(rating);
  // The panel opens after its text is set; an empty rating leaves it as it was.
  if (*rating != '\0' && panelGood) panelGood->setActive(true);
  if (TapText) TapText->setActive(false);
  gm->isBlockPOwer = true;
  // The container has been inactive since begin, so it is shown again before its Throw is called.
  if (gm->painterContainer) gm->painterContainer->setActive(true);
  if (gm->ContainerFactice) gm->ContainerFactice->setActive(false);
  if (gm->painterContainer)
    if (auto* t = gm->painterContainer->getComponent<Throw>()) t->go(gm->powerBonus);
}

void ThrowBonus::getWaitForScore() {
  if (GameManager* gm = GameManager::instance.get()) gm->isWaitForScore = true;
}

void ThrowBonus::describe(qf::SchemaBuilder<ThrowBonus>& s) {
  s.field("panelGood", &ThrowBonus::panelGood)
      .field("textGood", &ThrowBonus::textGood)
      .field("TapText", &ThrowBonus::TapText)
      .op("begin", &ThrowBonus::begin)
      .op("go", &ThrowBonus::go)
      .op("getWaitForScore", &ThrowBonus::getWaitForScore);
}
