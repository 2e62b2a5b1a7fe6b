/*
 * Keeps a body's settings and passes them and the motion calls on to the physics world. Setters
 * store their value first and then notify the world through push(), so a value set before the
 * component is live stays in its field. Velocity, force and sleep calls instead look up the
 * current body through bodyCollider() each time, and without one they read zero or false, or do
 * nothing.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/physics/PhysicsWorld.h"

namespace qf {

// Copies the settings only. world_ and bodyCollider_ start null, so a copy never acts on the
// original's body.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::setMass(float kg) {
  QF_ASSERT(kg > 0.0f, "mass must be positive");
  mass_ = kg;
  push();
}

void Rigidbody::setDrag(float drag) {
  drag_ = drag;
  push();
}

void Rigidbody::setAngularDrag(float drag) {
  angularDrag_ = drag;
  push();
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  push();
}

void Rigidbody::setKinematic(bool on) {
  isKinematic_ = on;
  push();
}

Collider* Rigidbody::bodyCollider() const {
  if (!world_ || !isLive()) return nullptr;
  // Sync comes first because the world sets bodyCollider_ while building bodies; a collider
  // enabled just before this call would otherwise be missed.
  world_->sync();
  Collider* c = bodyCollider_.get();
  // The reference can outlive the role: a collider that no longer has the Body role, has lost its
  // body or belongs to another object's family does not count.
  if (c && c->role_ == Collider::Role::Body && c->body_ && c->family_ == gameObject().objectId().index) return c;
  return nullptr;
}

glm::vec3 Rigidbody::velocity() const {
  const Collider* c = bodyCollider();
  return c ? world_->server().linearVelocity(c->body_) : glm::vec3(0.0f);
}

void Rigidbody::setVelocity(const glm::vec3& v) {
  if (const Collider* c = bodyCollider()) world_->server().setLinearVelocity(c->body_, v);
}

glm::vec3 Rigidbody::angularVelocity() const {
  const Collider* c = bodyCollider();
  return c ? world_->server().angularVelocity(c->body_) : glm::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  if (const Collider* c = bodyCollider()) world_->server().setAngularVelocity(c->body_, w);
}

void Rigidbody::addForce(const glm::vec3& force) {
  if (const Collider* c = bodyCollider()) world_->server().applyForce(c->body_, force);
}

void Rigidbody::addRelativeForce(const glm::vec3& localForce) { addForce(transform().rotation() * localForce); }

bool Rigidbody::isSleeping() const {
  const Collider* c = bodyCollider();
  return c && world_->server().isSleeping(c->body_);
}

void Rigidbody::wakeUp() {
  if (const Collider* c = bodyCollider()) world_->server().wake(c->body_);
}

void Rigidbody::onEnable() {
  world_ = engine().module<PhysicsWorld>();
  if (world_) world_->ownerEnabled(gameObject());
}

void Rigidbody::onDisable() {
  bodyCollider_.reset();
  if (world_) world_->ownerDisabled(gameObject());
}

void Rigidbody::push() const {
  // world_ is not cleared in onDisable, so the live check is what stops a disabled component from
  // notifying the world.
  if (!world_ || !isLive()) return;
  world_->rigidbodyChanged(*this);
}

void Rigidbody::describe(SchemaBuilder<Rigidbody>& s) {
  s.field("mass", &Rigidbody::mass_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_)
      .field("useGravity", &Rigidbody::useGravity_)
      .field("isKinematic", &Rigidbody::isKinematic_);
}

}  // namespace qf
