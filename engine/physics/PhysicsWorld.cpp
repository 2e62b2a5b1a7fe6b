#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/geometric.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/physics/Rigidbody.h"

namespace qf {
namespace {

std::uint64_t pack(ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }
ObjectId unpack(std::uint64_t v) { return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)}; }

Collider* colliderAt(ObjectId id) { return static_cast<Collider*>(Object::resolve(id)); }

// Drag as the fraction of velocity lost per step, v /= 1 + drag × dt, expressed as Bullet's
// per-second damping factor (v *= (1 - damping)^dt).
float bulletDamping(float drag) {
  if (!(drag > 0.0f)) return 0.0f;
  const float dt = Time::fixedDeltaTime;
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

Rigidbody* liveRigidbodyOn(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isLive()) return rb;
  }
  return nullptr;
}

using OwnerCounts = std::unordered_map<const GameObject*, int>;

// Every tile that goes live asks the owners about each of its ancestors, twice (when enabled and
// when built), and a level has dozens of bodies (painter, runner, wall blocks): a hash lookup.
bool isOwnerIn(const OwnerCounts& owners, const GameObject* o) { return owners.contains(o); }

// The collider that is a rigid body's shape: the first live solid one on its object or below it
// (depth first, not under another body), else the first live trigger.
void findBodyShape(const GameObject& o, const OwnerCounts& owners, bool top, Collider*& solid, Collider*& trigger) {
  if (!o.activeInHierarchy()) return;
  if (!top && isOwnerIn(owners, &o)) return;  // a nested body
  for (const auto& c : o.components()) {
    auto* col = dynamic_cast<Collider*>(c.get());
    if (!col || !col->isLive() || dynamic_cast<CharacterController*>(col)) continue;
    if (!col->isTrigger()) {
      solid = col;
      return;
    }
    if (!trigger) trigger = col;
  }
  for (const GameObject& child : o.children()) {
    findBodyShape(child, owners, false, solid, trigger);
    if (solid) return;
  }
}

Collider* bodyShapeOf(const GameObject& o, const OwnerCounts& owners) {
  Collider* solid = nullptr;
  Collider* trigger = nullptr;
  findBodyShape(o, owners, true, solid, trigger);
  return solid ? solid : trigger;
}

struct Pose {
  glm::vec3 centre;
  glm::quat rotation;
  glm::vec3 scale;  // absolute world scale
};

Pose poseOf(const Collider& c, bool upright) {
  // Reading the pose marks the transform clean, so that any later change bumps its version.
  const Transform::WorldPose world = c.transform().worldPose();
  const glm::quat q = upright ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : world.rotation;
  return {world.position + q * (c.center() * world.scale), q, glm::abs(world.scale)};
}

float massOf(const Rigidbody& rb) {
  if (rb.mass() > 0.0f) return rb.mass();
  static bool reported = false;  // once per run: the scene is the same for every body
  if (!reported) {
    reported = true;
    spdlog::warn("Rigidbody on '{}': mass {} is not positive; using 1", rb.gameObject().name(), rb.mass());
  }
  return 1.0f;
}

bool pairLess(const auto& x, const auto& y) {
  return std::tie(x.triggerSerial, x.otherSerial, x.triggerBody.index, x.triggerBody.generation, x.otherBody.index,
                  x.otherBody.generation) < std::tie(y.triggerSerial, y.otherSerial, y.triggerBody.index,
                                                      y.triggerBody.generation, y.otherBody.index, y.otherBody.generation);
}

enum Hook { kEnter, kStay, kExit };


}  // namespace

PhysicsWorld::PhysicsWorld() : server_(std::make_unique<PhysicsServer>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(const glm::vec3& gravity) { server_->setGravity(gravity); }

glm::vec3 PhysicsWorld::gravity() const { return server_->gravity(); }

void PhysicsWorld::setLayerCollisions(int layer, std::uint32_t layers) { server_->setLayerCollisions(layer, layers); }

bool PhysicsWorld::layersCollide(int a, int b) const { return server_->layersCollide(a, b); }

std::size_t PhysicsWorld::colliderCount() const { return staticCount_ + movers_.size(); }

// ---- notifications --------------------------------------------------------------------------

void PhysicsWorld::colliderEnabled(Collider& c) {
  // Under a body the choice of the body's shape may change: rebuild the body's colliders.
  if (GameObject* owner = ownerOf(c)) {
    dirtyOwners_.push_back(owner->objectId());
  } else {
    queue(c);
  }
}

void PhysicsWorld::colliderDisabled(Collider& c) {
  // A static collider had no body above it when it was built, and a body that has come above it
  // since has queued its own rebuild already (ownerEnabled), which no longer finds this one. So
  // only a body's own colliders need the walk up to the owner (a tile destroyed behind the
  // painter skips it).
  const bool wasStatic = c.role_ == Collider::Role::Static;
  release(c);
  if (wasStatic) return;
  if (GameObject* owner = ownerOf(c)) dirtyOwners_.push_back(owner->objectId());
}

void PhysicsWorld::colliderChanged(Collider& c) { colliderEnabled(c); }

void PhysicsWorld::ownerEnabled(GameObject& o) {
  ++owners_[&o];
  dirtyOwners_.push_back(o.objectId());
}

void PhysicsWorld::ownerDisabled(GameObject& o) {
  auto it = owners_.find(&o);
  if (it == owners_.end()) return;
  if (--it->second == 0) owners_.erase(it);
  dirtyOwners_.push_back(o.objectId());
}

void PhysicsWorld::rigidbodyChanged(const Rigidbody& rb) {
  Collider* c = rb.bodyCollider_.get();
  if (!c || c->role_ != Collider::Role::Body || !c->body_) {
    // Not built yet: the settings are read when it is.
    dirtyOwners_.push_back(rb.gameObject().objectId());
    return;
  }
  const BodyKind kind = rb.isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
  if (kind != c->kind_) {
    // The transform is the truth for a body turning kinematic or being released.
    const Pose pose = poseOf(*c, false);
    server_->setPose(c->body_, pose.centre, pose.rotation);
    server_->setKind(c->body_, kind);
    c->kind_ = kind;
    c->syncedVersion_ = c->transform().version();
  }
  server_->setMass(c->body_, massOf(rb));
  server_->setDamping(c->body_, bulletDamping(rb.drag()), bulletDamping(rb.angularDrag()));
  server_->setUseGravity(c->body_, rb.useGravity());
}

// ---- building bodies ------------------------------------------------------------------------

void PhysicsWorld::queue(Collider& c) {
  if (c.queued_) return;
  c.queued_ = true;
  pending_.push_back(c.objectId());
}

void PhysicsWorld::queueSubtree(GameObject& o) {
  for (Collider* c : o.getComponentsInChildren<Collider>(false)) {
    if (c->isLive() && c->world_ == this) queue(*c);
  }
}

GameObject* PhysicsWorld::ownerOf(const Collider& c) const {
  if (owners_.empty()) return nullptr;
  for (GameObject* o = &c.gameObject(); o; o = o->parent()) {
    if (isOwnerIn(owners_, o)) return o;
  }
  return nullptr;
}

void PhysicsWorld::sync() {
  if (!dirtyOwners_.empty()) {
    std::vector<ObjectId> owners;
    owners.swap(dirtyOwners_);
    for (ObjectId id : owners) {
      if (auto* o = static_cast<GameObject*>(Object::resolve(id))) queueSubtree(*o);
    }
  }
  // Indexing: a rebuild never queues, but stay safe if one ever does.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Collider* c = colliderAt(pending_[i]);
    if (!c) continue;
    c->queued_ = false;
    if (c->isLive() && c->world_ == this) rebuild(*c);
  }
  pending_.clear();
  syncMovedStatics();
  server_->flush();
}

void PhysicsWorld::transformChanged(Transform& t) { moved_.push_back(t.gameObject().objectId()); }

void PhysicsWorld::syncMovedStatics() {
  // Indexing: following a transform reads it, which notifies nobody, but stay safe.
  for (std::size_t i = 0; i < moved_.size(); ++i) {
    auto* o = static_cast<GameObject*>(Object::resolve(moved_[i]));
    if (!o) continue;
    for (const auto& comp : o->components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (c && c->role_ == Collider::Role::Static && c->body_ && c->transform().version() != c->syncedVersion_) {
        // Moved under a body's object (reparented): it moves with that body from now on.
        if (ownerOf(*c)) {
          rebuild(*c);
        } else {
          followTransform(*c);
        }
      }
    }
  }
  moved_.clear();
}

void PhysicsWorld::rebuild(Collider& c) {
  using Role = Collider::Role;
  GameObject& object = c.gameObject();
  GameObject* owner = ownerOf(c);
  Role role = Role::Static;
  BodyKind kind = BodyKind::Static;
  std::uint32_t family = 0;
  Rigidbody* rb = nullptr;
  if (owner) {
    family = owner->objectId().index;
    role = Role::Follower;
    kind = BodyKind::Kinematic;
    if (owner == &object && dynamic_cast<CharacterController*>(&c)) {
      role = Role::Character;
    } else if (Rigidbody* body = liveRigidbodyOn(*owner); body && bodyShapeOf(*owner, owners_) == &c) {
      rb = body;
      role = Role::Body;
      kind = rb->isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    }
  }
  const bool trigger = c.isTrigger() && role != Role::Character;
  const Pose pose = poseOf(c, role == Role::Character);
  const ShapeDesc shape = c.worldShape(pose.scale);

  if (role == Role::Body) measureBodyOffset(c, *owner, pose.centre, pose.rotation);
  if (c.body_ && c.role_ == role && c.kind_ == kind && c.family_ == family && c.appliedTrigger_ == trigger) {
    server_->setShape(c.body_, shape);
    server_->setPose(c.body_, pose.centre, pose.rotation);
    c.appliedScale_ = pose.scale;
    c.syncedVersion_ = c.transform().version();
    if (rb) rb->bodyCollider_ = &c;
    return;
  }
  release(c);
  BodyDesc desc{.shape = shape,
                .kind = kind,
                .position = pose.centre,
                .rotation = pose.rotation,
                .isTrigger = trigger,
                .layer = object.layer(),
                .family = family,
                .user = pack(c.objectId())};
  if (rb) {
    desc.mass = massOf(*rb);
    desc.linearDamping = bulletDamping(rb->drag());
    desc.angularDamping = bulletDamping(rb->angularDrag());
    desc.useGravity = rb->useGravity();
  }
  c.body_ = server_->createBody(desc);
  c.role_ = role;
  c.kind_ = kind;
  c.family_ = family;
  c.appliedTrigger_ = trigger;
  c.appliedScale_ = pose.scale;
  c.syncedVersion_ = c.transform().version();
  if (rb) rb->bodyCollider_ = &c;
  addToList(c);
}

void PhysicsWorld::release(Collider& c) {
  if (c.body_) {
    server_->destroyBody(c.body_);
    c.body_ = {};
    removeFromList(c);
  }
  c.role_ = Collider::Role::None;
}

// A collider with a body is either counted as static (and its transform watched) or listed
// among the movers.
void PhysicsWorld::addToList(Collider& c) {
  if (c.role_ == Collider::Role::Static) {
    // The pose was just read (the transform is clean), so its next change will be heard.
    Transform& t = c.transform();
    QF_ASSERT(t.observer() == nullptr || t.observer() == this, "transform watched by another server");
    t.setObserver(this);
    ++staticCount_;
    return;
  }
  c.listIndex_ = static_cast<std::int32_t>(movers_.size());
  movers_.push_back(&c);
}

void PhysicsWorld::removeFromList(Collider& c) {
  if (c.role_ == Collider::Role::Static) {
    --staticCount_;
    // An object on its way out takes its transform with it: leave the watch (a stray
    // notification finds no body and is ignored) rather than scan its components.
    if (!c.gameObject().isDestroying()) unwatch(c);
    return;
  }
  const auto i = static_cast<std::size_t>(c.listIndex_);
  QF_ASSERT(c.listIndex_ >= 0 && i < movers_.size() && movers_[i] == &c, "moving collider missing from its list");
  movers_[i] = movers_.back();
  movers_[i]->listIndex_ = static_cast<std::int32_t>(i);
  movers_.pop_back();
  c.listIndex_ = -1;
}

// Stops watching the transform of a static collider that left the world, unless another static
// collider of its object still needs it.
void PhysicsWorld::unwatch(Collider& c) {
  bool watched = false;
  for (const auto& comp : c.gameObject().components()) {
    auto* other = dynamic_cast<Collider*>(comp.get());
    watched = watched || (other && other != &c && other->role_ == Collider::Role::Static && other->body_);
  }
  Transform& t = c.transform();
  if (!watched && t.observer() == this) t.setObserver(nullptr);
}

// ---- stepping -------------------------------------------------------------------------------

void PhysicsWorld::followTransform(Collider& c) {
  const Pose pose = poseOf(c, c.role_ == Collider::Role::Character);
  if (pose.scale != c.appliedScale_) {
    server_->setShape(c.body_, c.worldShape(pose.scale));
    c.appliedScale_ = pose.scale;
  }
  if (c.role_ == Collider::Role::Body) {
    if (GameObject* owner = ownerOf(c)) measureBodyOffset(c, *owner, pose.centre, pose.rotation);
  }
  server_->setPose(c.body_, pose.centre, pose.rotation);
  c.syncedVersion_ = c.transform().version();
}

void PhysicsWorld::measureBodyOffset(Collider& c, GameObject& owner, const glm::vec3& centre, const glm::quat& rotation) {
  if (&owner == &c.gameObject()) {
    // The usual case, kept exact: the shape sits at `center` on the body's own object.
    c.bodyOffset_ = c.center() * owner.transform().lossyScale();
    c.bodyRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const Transform& t = owner.transform();
  (void)t.localToWorld();
  const glm::quat inv = glm::inverse(t.rotation());
  c.bodyOffset_ = inv * (centre - t.position());
  c.bodyRotation_ = inv * rotation;
}

void PhysicsWorld::writeBack(Collider& c) {
  GameObject* owner = ownerOf(c);
  if (!owner) return;
  glm::vec3 centre;
  glm::quat rotation;
  server_->pose(c.body_, centre, rotation);
  // The simulation moves the body's object; the shape's object (it or a child) goes along.
  const glm::quat q = rotation * glm::inverse(c.bodyRotation_);
  Transform& t = owner->transform();
  t.setRotation(q);
  t.setPosition(centre - q * c.bodyOffset_);
  (void)c.transform().localToWorld();
  c.syncedVersion_ = c.transform().version();
}

void PhysicsWorld::fixedStep(Engine& engine, float dt) {
  sync();
  // Moving colliders follow their transforms; a simulated body whose transform was set by the
  // game is teleported there.
  for (Collider* c : movers_) {
    if (c->transform().version() == c->syncedVersion_) continue;
    // A follower reparented away from its body (the pose changes with the parent) is rebuilt.
    if (c->role_ == Collider::Role::Follower) {
      GameObject* owner = ownerOf(*c);
      if (!owner || owner->objectId().index != c->family_) {
        regrouped_.push_back(c->objectId());
        continue;
      }
    }
    followTransform(*c);
  }
  for (ObjectId id : regrouped_) {
    if (Collider* c = colliderAt(id); c && c->isLive()) rebuild(*c);
  }
  regrouped_.clear();
  server_->step(dt);
  for (Collider* c : movers_) {
    if (c->role_ == Collider::Role::Body && c->kind_ == BodyKind::Dynamic && !server_->isSleeping(c->body_)) writeBack(*c);
  }
  dispatchTriggers(engine);
}

void PhysicsWorld::sceneUnloading(Scene& /*scene*/) {
  // Every collider of the old scene is about to be disabled; nothing of it may be called again.
  pairs_.clear();
  nextPairs_.clear();
}

// ---- trigger callbacks ----------------------------------------------------------------------

bool PhysicsWorld::pairAlive(const Pair& p) const {
  const Collider* t = colliderAt(p.trigger);
  const Collider* o = colliderAt(p.other);
  return t && o && t->isLive() && o->isLive() && !t->isDestroying() && !o->isDestroying() && t->body_ == p.triggerBody &&
         o->body_ == p.otherBody;
}

void PhysicsWorld::callSide(Engine& engine, const Pair& p, bool triggerSide, int hook) {
  if (!pairAlive(p)) return;
  Collider* self = colliderAt(triggerSide ? p.trigger : p.other);
  Collider* other = colliderAt(triggerSide ? p.other : p.trigger);
  const auto& components = self->gameObject().components();
  // Indexing: a callback may add components to this object.
  for (std::size_t i = 0; i < components.size(); ++i) {
    Behaviour* b = components[i] ? components[i]->asBehaviour() : nullptr;
    if (!b || !b->isLive() || b->isDestroying()) continue;
    switch (hook) {
      case kEnter: engine.invokeHook(*b, "onTriggerEnter", [&] { b->onTriggerEnter(*other); }); break;
      case kStay: engine.invokeHook(*b, "onTriggerStay", [&] { b->onTriggerStay(*other); }); break;
      default: engine.invokeHook(*b, "onTriggerExit", [&] { b->onTriggerExit(*other); }); break;
    }
    // The callback may have destroyed or deactivated either side.
    if (!pairAlive(p)) return;
  }
}

void PhysicsWorld::dispatchTriggers(Engine& engine) {
  server_->triggerPairs(scratch_);
  nextPairs_.clear();
  for (const BodyPair& bp : scratch_) {
    Collider* a = colliderAt(unpack(bp.userA));
    Collider* b = colliderAt(unpack(bp.userB));
    if (!a || !b || a->body_ != bp.a || b->body_ != bp.b) continue;
    // The trigger side is the trigger; of two triggers, the one created first.
    const bool aIsTrigger = a->appliedTrigger_ && (!b->appliedTrigger_ || a->serial() < b->serial());
    Collider* trigger = aIsTrigger ? a : b;
    Collider* other = aIsTrigger ? b : a;
    nextPairs_.push_back({trigger->serial(), other->serial(), trigger->objectId(), other->objectId(), trigger->body_, other->body_});
  }
  std::sort(nextPairs_.begin(), nextPairs_.end(), [](const Pair& x, const Pair& y) { return pairLess(x, y); });

  // Exits: pairs of the last step that no longer overlap, while both sides still exist.
  std::vector<Pair> ended;
  std::set_difference(pairs_.begin(), pairs_.end(), nextPairs_.begin(), nextPairs_.end(), std::back_inserter(ended),
                      [](const Pair& x, const Pair& y) { return pairLess(x, y); });
  // The callbacks may run the world (ray casts, new colliders): keep this step's list aside.
  std::vector<Pair> current;
  current.swap(nextPairs_);
  for (const Pair& p : ended) {
    callSide(engine, p, true, kExit);
    callSide(engine, p, false, kExit);
  }
  for (const Pair& p : current) {
    const bool isNew = !std::binary_search(pairs_.begin(), pairs_.end(), p, [](const Pair& x, const Pair& y) { return pairLess(x, y); });
    if (isNew) {
      callSide(engine, p, true, kEnter);
      callSide(engine, p, false, kEnter);
    }
    callSide(engine, p, true, kStay);
    callSide(engine, p, false, kStay);
  }
  pairs_.swap(current);
  nextPairs_.swap(current);  // keep the capacity
}

// ---- queries --------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                std::uint32_t layerMask) {
  sync();
  BodyHit hit;
  if (!server_->rayCast(origin, direction, maxDistance, layerMask, hit)) return std::nullopt;
  Collider* c = colliderAt(unpack(hit.user));
  if (!c) return std::nullopt;
  RaycastHit out;
  out.point = hit.point;
  out.normal = hit.normal;
  out.distance = glm::length(hit.point - origin);
  out.collider = c;
  out.gameObject = &c->gameObject();
  return out;
}

}  // namespace qf
