/*
 * Keeps live_ in step with the enabled flag, the owner and the scene, and turns each change into
 * one onEnable() or onDisable() call.
 */
#include "engine/core/Component.h"

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace qf {

Component::~Component() = default;

Engine& Component::engine() const { return scene().engine(); }

bool Component::isDestroying() const { return destroying_ || (owner_ && owner_->isDestroying()); }

std::string_view Component::typeName() const {
  const TypeInfo* info = TypeRegistry::global().find(typeid(*this));
  return info ? std::string_view(info->name) : std::string_view();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refreshLive();
}

void Component::refreshLive() {
  const bool now = owner_ && enabled_ && !destroying_ && owner_->activeInHierarchy() && owner_->scene().isLive();
  if (now == live_) return;
  // Set before the hook runs, so a hook that calls setEnabled() re-enters with the current state
  // instead of repeating itself.
  live_ = now;
  auto* b = asBehaviour();
  if (now) {
    if (b) {
      owner_->scene().engine().invokeHook(*b, "onEnable", [this] { onEnable(); });
      // onEnable() may have disabled the component again; the scene is then not told that it
      // became live.
      if (live_) owner_->scene().behaviourBecameLive(*b);
    } else {
      onEnable();
    }
  } else {
    if (b) {
      owner_->scene().engine().invokeHook(*b, "onDisable", [this] { onDisable(); });
    } else {
      onDisable();
    }
  }
}

}  // namespace qf
