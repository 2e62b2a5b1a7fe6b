/*
 * Polls the wall until it has burst, records the blocks with their scales, then runs one clock
 * through waiting, shrinking and destruction, after which update does nothing.
 */
#include "game/track/WallDebris.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "game/track/Wall.h"

void WallDebris::update() {
  if (cleared_) return;
  if (!burst_) {
    const Wall* wall = gameObject().getComponent<Wall>();
    if (!wall || !wall->isExplose) return;
    burst_ = true;
    for (const qf::Ref<qf::GameObject>& b : wall->blocsObj)
      if (b) blocks_.push_back({b, b->transform().localScale()});
  }
  sinceBurst_ += engine().time().deltaTime;
  if (sinceBurst_ < lifetime) return;
  // With the defaults, 1.375 s gives left 0.5 and k 0.25; a fadeTime of zero destroys the blocks
  // as soon as lifetime is reached.
  const float left = fadeTime > 0.0f ? 1.0f - (sinceBurst_ - lifetime) / fadeTime : 0.0f;
  if (left <= 0.0f) {
    for (const Block& b : blocks_)
      if (b.object) scene().destroy(*b.object);
    blocks_.clear();
    cleared_ = true;
    return;
  }
  // Ease in: the blocks shrink slowly at first, then quickly (never to a degenerate shape).
  const float k = std::clamp(left * left, 0.05f, 1.0f);
  // Scaling from the recorded size keeps the shrink from compounding each frame.
  for (const Block& b : blocks_)
    if (b.object) b.object->transform().setLocalScale(b.scale * k);
}

void WallDebris::describe(qf::SchemaBuilder<WallDebris>& s) {
  s.field("lifetime", &WallDebris::lifetime).field("fadeTime", &WallDebris::fadeTime);
}
