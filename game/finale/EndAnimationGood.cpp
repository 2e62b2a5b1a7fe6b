/*
 * Deactivates the rating panel through an operation registered under the name "EndAnimation"; a
 * missing panel is ignored.
 */
#include "game/finale/EndAnimationGood.h"

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"

void EndAnimationGood::EndAnimation() {
  if (PanelGood) PanelGood->setActive(false);
}

void EndAnimationGood::describe(qf::SchemaBuilder<EndAnimationGood>& s) {
  s.field("PanelGood", &EndAnimationGood::PanelGood).op("EndAnimation", &EndAnimationGood::EndAnimation);
}
