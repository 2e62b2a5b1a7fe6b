/*
 * Takes pieces from a queue ordered by z as the painter passes them, then destroys each or parks
 * it in passed_ to be tried again in later frames.
 */
#include "game/track/TrackSweeper.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "game/control/GameManager.h"
#include "game/track/PainterLookup.h"

void TrackSweeper::add(qf::Behaviour& piece, float goesAtZ, bool keptInEditMode) {
  line_.push({goesAtZ, piece.serial(), piece, keptInEditMode});
}

TrackSweeper* TrackSweeper::above(const qf::Behaviour& piece) {
  // The search starts at the parent, so a sweeper on the piece's own object is not found.
  for (const qf::GameObject* o = piece.gameObject().parent(); o; o = o->parent())
    if (auto* sweeper = o->getComponent<TrackSweeper>()) return sweeper;
  return nullptr;
}

void TrackSweeper::update() {
  const PainterSight sight = findPainter(*this);
  if (!sight.painter) return;
  const GameManager* gm = GameManager::instance.get();
  const bool editing = gm && gm->getIsEditMod();

  // The pieces passed since the last frame, and those kept back before that, which may go now.
  due_.clear();
  // Strictly greater: a piece with goesAtZ 117.5 stays at painter z 117.5 and goes at 117.6.
  while (!line_.empty() && sight.z > line_.top().goesAtZ) {
    due_.push_back(line_.top());
    line_.pop();
  }
  std::erase_if(passed_, [&](const Piece& p) {
    if (!p.behaviour) return true;
    if (!(sight.z > p.goesAtZ)) return false;  // the painter went back
    due_.push_back(p);
    return true;
  });
  // line_ yields z order and passed_ parking order; sorting the mix by serial restores creation
  // order.
  std::sort(due_.begin(), due_.end(), [](const Piece& a, const Piece& b) { return a.serial < b.serial; });

  for (const Piece& p : due_) {
    qf::Behaviour* b = p.behaviour.get();
    if (!b || b->isDestroying()) continue;  // gone, or going with its tile
    // Already popped from line_, the piece would never be looked at again unless parked here.
    if (!b->isLive() || (editing && p.keptInEditMode)) {
      passed_.push_back(p);
      continue;
    }
    scene().destroy(b->gameObject());
  }
}

void TrackSweeper::describe(qf::SchemaBuilder<TrackSweeper>& /*s*/) {}
