/*
 * Reads and writes the paint colour through one helper that follows painterColor to its renderer
 * on each call, so a replaced roller is picked up at once.
 */
#include "game/track/PaintColor.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/control/GameManager.h"

namespace {

qf::MeshRenderer* rollerRenderer(const GameManager& gm) {
  qf::GameObject* roller = gm.painterColor.get();
  return roller ? roller->getComponent<qf::MeshRenderer>() : nullptr;
}

}  // namespace

std::optional<qf::Color> currentPaintColor(const GameManager& gm) {
  const qf::MeshRenderer* r = rollerRenderer(gm);
  // A renderer with no shared material also counts as having no colour.
  if (!r || !r->sharedMaterial()) return std::nullopt;
  return r->sharedMaterial()->color;
}

bool setPaintColor(GameManager& gm, const qf::Color& color) {
  qf::MeshRenderer* r = rollerRenderer(gm);
  if (!r) return false;
  r->material().color = color;
  return true;
}
