/*
 * Ties a collider's live period to the PhysicsWorld: enabling looks the world up and registers,
 * setters report changes while live, and disabling withdraws. A null world_ turns all three into
 * no-ops.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace qf {

Collider::~Collider() = default;

void Collider::setCenter(const glm::vec3& center) {
  center_ = center;
  settingsChanged();
}

void Collider::setTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  settingsChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object and climbs, so the nearest live Rigidbody wins and one
  // that is not live is passed over.
  for (const GameObject* o = &gameObject(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isLive()) return rb;
    }
  }
  return nullptr;
}

void Collider::onEnable() {
  // Without a physics module (tools, tests of other layers) a collider is inert.
  world_ = engine().module<PhysicsWorld>();
  if (world_) world_->colliderEnabled(*this);
}

void Collider::onDisable() {
  if (world_) world_->colliderDisabled(*this);
}

void Collider::settingsChanged() {
  if (world_ && isLive()) world_->colliderChanged(*this);
}

}  // namespace qf
