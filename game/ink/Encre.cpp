#include "game/ink/Encre.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"

void Encre::IncreaseEncre(int amount) {
  if (!owner_) return;
  qf::TweenSystem* tweens = engine_->module<qf::TweenSystem>();
  if (!tweens) {
    // Without a tween system (tools, bare tests) the ink still rises, only without easing.
    encreAmount += static_cast<float>(amount);
    return;
  }
  // The tween is owned by the gauge's object: once that is destroyed the tween stops. If only
  // the gauge goes, `alive` keeps the tween from writing into the freed model.
  Encre* self = this;
  std::weak_ptr<const bool> alive = alive_;
  tweens->value({.from = encreAmount,
                 .to = encreAmount + static_cast<float>(amount),
                 .duration = 0.1f,
                 .onValue =
                     [self, alive](float v) {
                       if (!alive.expired()) self->encreAmount = v;
                     },
                 .owner = owner_});
}
