#include "engine/physics/PhysicsServer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Assert.h"
#include "engine/physics/BoxCast.h"
#include "engine/physics/BulletBody.h"
#include "engine/physics/PairFilter.h"
#include "engine/physics/ShapeCache.h"
#include "engine/physics/TriggerBatches.h"

namespace qf {
namespace {

// Static bodies never pair with each other; everything else pairs with everything.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMovingMask = btBroadphaseProxy::AllFilter;

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

// True when world point `p` lies inside the primitive of `o` (rays starting inside a body
// ignore it, so a character can cast from its own centre).
bool containsPoint(const btCollisionObject* o, const btVector3& p) {
  const btVector3 local = o->getWorldTransform().invXform(p);
  const btCollisionShape* shape = o->getCollisionShape();
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::fabs(local.x()) <= h.x() && std::fabs(local.y()) <= h.y() && std::fabs(local.z()) <= h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return local.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(shape);
      btVector3 onAxis(0, 0, 0);
      const int axis = c->getUpAxis();
      onAxis[axis] = btClamped(local[axis], -c->getHalfHeight(), c->getHalfHeight());
      return (local - onAxis).length() <= c->getRadius();
    }
    default:
      return false;
  }
}

// What stops a swept body: solid static or kinematic bodies other than `self` and its family, on
// a layer that meets its own. Simulated bodies do not: the step pushes them out of a kinematic
// mover's way.
bool blocks(const PairFilter& layers, const btCollisionObject* self, const btCollisionObject* other) {
  if (other == self || isTrigger(*other) || !other->isStaticOrKinematicObject() || !layers.meet(*self, *other)) return false;
  return self->getUserIndex3() == 0 || self->getUserIndex3() != other->getUserIndex3();
}

// Bullet's collision configuration: the collision algorithms and two 4,096-entry pools
// (contact manifolds, algorithms) that it builds and zeroes when made, a fifth of a level build.
// Worlds only borrow from its pools (Bullet falls back to the heap when one runs out), so every
// world of the process shares one, made at first use and never destroyed (a world held by a
// static object may outlive it otherwise).
btDefaultCollisionConfiguration& collisionConfiguration() {
  static auto* config = new btDefaultCollisionConfiguration();
  return *config;
}

}  // namespace

struct PhysicsServer::Impl {
  struct Slot {
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static
    std::unique_ptr<btDefaultMotionState> motion;
    ShapeCache::Handle shape;
    std::uint64_t user = 0;
    std::uint32_t generation = 1;
    BodyKind kind = BodyKind::Static;
    bool live = false;
    bool inWorld = false;  // its own object is in the Bullet world (a batched body's is not)
    bool pending = false;  // a static body waiting for flush()
    bool moved = false;    // a static body moved or reshaped after it joined: never batched again
    bool useGravity = true;
    float mass = 1.0f;
    float restTime = 0.0f;  // kinematic bodies: seconds since the last move
  };

  btCollisionDispatcher dispatcher{&collisionConfiguration()};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &collisionConfiguration()};
  PairFilter layers;  // which bodies pair, and the layers that meet
  TriggerBatches batches{world};
  ShapeCache shapes;
  std::vector<Slot> slots{1};  // slot 0 is never used: a zero handle is null
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> pendingStatics;
  std::vector<std::uint32_t> kinematics;  // live kinematic bodies, in creation order
  std::vector<std::uint32_t> moving;      // live bodies that are not static, in creation order
  // The moving bodies' overlaps with batched triggers at the last step (sorted by mover), and
  // whether batches or layers have changed since: then every mover is tested again.
  std::vector<BodyPair> batchPairs, lastBatchPairs;
  std::vector<std::uint32_t> overlapScratch;
  bool batchesChanged = false;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  bool used = false;  // a body was ever made in this Bullet world

  Impl() {
    // Pairs are found once per step, tree against tree, instead of at every insertion.
    broadphase.m_deferedcollide = true;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&layers);
    // Kinematic bodies are meant to touch static ones (a moving trigger over the tiles); this
    // silences Bullet's one-time "static-static" notice about exactly that.
    dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() | btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    // Only awake bodies get their boxes refreshed; resting statics are never polled.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(toBt(gravity));
  }

  ~Impl() {
    for (std::uint32_t i = 1; i < slots.size(); ++i) {
      if (slots[i].live) removeFromWorld(i);
    }
  }

  void addStatic(Slot& s) {
    world.addCollisionObject(s.object.get(), kStaticGroup, kStaticMask);
    s.inWorld = true;
  }

  void removeFromWorld(std::uint32_t index) {
    Slot& s = slots[index];
    if (batches.holds(index)) batches.leave(index);
    if (!s.inWorld) return;
    if (s.kind == BodyKind::Static) {
      world.removeCollisionObject(s.object.get());
    } else {
      world.removeRigidBody(rigid(s));
    }
    s.inWorld = false;
  }

  static bool batchable(const Slot& s) {
    return s.kind == BodyKind::Static && !s.moved && isTrigger(*s.object) && familyOf(*s.object) == 0;
  }

  // A batched body that moves or changes shape leaves its batch and joins on its own at the
  // next flush (a spinning diamond would otherwise rebuild its batch every step).
  void unbatch(Slot& s, std::uint32_t index) {
    if (!batches.holds(index)) return;
    batches.leave(index);
    s.moved = true;
    s.pending = true;
    pendingStatics.push_back(index);
  }

  Slot* get(PhysicsBody b) {
    if (b.index == 0 || b.index >= slots.size()) return nullptr;
    Slot& s = slots[b.index];
    return s.live && s.generation == b.generation ? &s : nullptr;
  }
  const Slot* get(PhysicsBody b) const { return const_cast<Impl*>(this)->get(b); }
  Slot& must(PhysicsBody b) {
    Slot* s = get(b);
    QF_ASSERT(s, "stale or null physics body handle");
    return *s;
  }
  const Slot& must(PhysicsBody b) const { return const_cast<Impl*>(this)->must(b); }

  static btRigidBody* rigid(Slot& s) { return static_cast<btRigidBody*>(s.object.get()); }
  static const btRigidBody* rigid(const Slot& s) { return static_cast<const btRigidBody*>(s.object.get()); }

  // Static bodies join the world at the first step or query after they were made; the static
  // triggers among them (the track's tiles) join as batches, one set of them a layer.
  void flush() {
    batches.compact();
    if (pendingStatics.empty()) return;
    std::map<int, std::vector<TriggerBatches::Member>> triggersByLayer;
    for (std::uint32_t i : pendingStatics) {
      Slot& s = slots[i];
      s.pending = false;
      if (batchable(s)) {
        triggersByLayer[layerOf(*s.object)].push_back({i, s.object.get()});
      } else {
        addStatic(s);
        wakeKinematicsNear(*s.object);  // it may overlap one that rests
      }
    }
    pendingStatics.clear();
    for (auto& [layer, members] : triggersByLayer) batches.add(members);
    batchesChanged = batchesChanged || !triggersByLayer.empty();
  }

  // The overlaps of moving bodies with batched triggers, after a step. A body that has not moved
  // since the last step (a kinematic body not moved, a simulated one asleep) keeps the overlaps
  // it had, as Bullet keeps the contacts of a body at rest, unless batches joined or layers
  // changed since; the others are tested.
  void findBatchOverlaps() {
    lastBatchPairs.swap(batchPairs);
    batchPairs.clear();
    for (std::uint32_t i : moving) {
      Slot& s = slots[i];
      const PhysicsBody mover{i, s.generation};
      const bool still = s.kind == BodyKind::Kinematic ? s.restTime > 0.0f : !s.object->isActive();
      if (still && !batchesChanged) {
        const auto [from, to] = std::equal_range(lastBatchPairs.begin(), lastBatchPairs.end(), BodyPair{mover, {}},
                                                 [](const BodyPair& x, const BodyPair& y) { return x.a.index < y.a.index; });
        for (auto p = from; p != to; ++p) {
          if (p->a == mover && batches.holds(p->b.index) && get(p->b)) batchPairs.push_back(*p);
        }
        continue;
      }
      overlapScratch.clear();
      batches.overlapping(*s.object, layers, overlapScratch);
      for (std::uint32_t b : overlapScratch) batchPairs.push_back({mover, {b, slots[b].generation}, s.user, slots[b].user});
    }
    std::stable_sort(batchPairs.begin(), batchPairs.end(), [](const BodyPair& x, const BodyPair& y) { return x.a.index < y.a.index; });
    batchesChanged = false;
  }

  // Kinematic bodies that rest sleep. Bullet keeps a kinematic body awake for good (its mass
  // of zero files it with the static bodies, which Bullet's own sleep rule skips), and an awake
  // body's box takes part in the pair search of every step: some forty wall blocks waiting for
  // the runner made each step walk the tile tree. So the server applies Bullet's rule to them:
  // a kinematic body that has not been moved for kRestSeconds sleeps, and its box joins the
  // resting ones. Its pairs stay as they were (it has not moved); moving it wakes it. A static
  // body that joins Bullet's world or moves could meet a sleeping one, which would then report
  // nothing, so it wakes the kinematic bodies its box touches. (Batched triggers need no such
  // care: every body is tested against a batch that has just joined, asleep or not.)
  static constexpr float kRestSeconds = 2.0f;  // as Bullet's deactivation time for simulated ones

  void restKinematics(float dt) {
    for (std::uint32_t i : kinematics) {
      Slot& s = slots[i];
      if (s.object->getActivationState() == ISLAND_SLEEPING) continue;
      s.restTime += dt;
      if (s.restTime >= kRestSeconds) s.object->forceActivationState(ISLAND_SLEEPING);
    }
  }

  void wake(Slot& s) {
    s.restTime = 0.0f;
    if (s.object->getActivationState() == ISLAND_SLEEPING) s.object->forceActivationState(DISABLE_DEACTIVATION);
  }

  void wakeKinematicsNear(const btCollisionObject& o) {
    struct Waker final : btBroadphaseAabbCallback {
      Impl& m;
      explicit Waker(Impl& impl) : m(impl) {}
      bool process(const btBroadphaseProxy* proxy) override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other->isKinematicObject() && other->getActivationState() == ISLAND_SLEEPING)
          m.wake(m.slots[static_cast<std::uint32_t>(other->getUserIndex())]);
        return true;
      }
    } waker(*this);
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    broadphase.aabbTest(mn, mx, waker);
  }

  // Keeps `kinematics` listing exactly the live kinematic bodies.
  void listKind(std::uint32_t index, BodyKind kind) {
    std::erase(kinematics, index);
    if (kind == BodyKind::Kinematic) kinematics.push_back(index);
  }

  void applyGravity(Slot& s) {
    if (s.kind != BodyKind::Dynamic) return;
    btRigidBody* body = rigid(s);
    if (s.useGravity) {
      body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(toBt(gravity));
    } else {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
  }

  void setDynamicMass(Slot& s) {
    btRigidBody* body = rigid(s);
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(s.mass, inertia);
    body->setMassProps(s.mass, inertia);
    body->updateInertiaTensor();
  }

  void configureKind(Slot& s) {
    btRigidBody* body = rigid(s);
    const int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    // Either way the body starts at rest: a released kinematic body does not keep the speed
    // Bullet derived from its last scripted move.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    if (s.kind == BodyKind::Kinematic) {
      body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setMassProps(0.0f, btVector3(0, 0, 0));
      body->updateInertiaTensor();
      // Awake until it rests (see restKinematics).
      body->forceActivationState(DISABLE_DEACTIVATION);
      s.restTime = 0.0f;
    } else {
      body->setCollisionFlags(flags);
      setDynamicMass(s);
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0.0f);
    }
  }

  void describeHit(std::uint32_t index, const btVector3& point, const btVector3& normal, btScalar fraction,
                   BodyHit& hit) const {
    hit.body = {index, slots[index].generation};
    hit.user = slots[index].user;
    hit.point = toGlm(point);
    hit.normal = glm::normalize(toGlm(normal));
    hit.fraction = fraction;
  }
};

PhysicsServer::PhysicsServer() : impl_(std::make_unique<Impl>()) {}

PhysicsServer::~PhysicsServer() = default;

void PhysicsServer::startAfreshIfEmpty() {
  if (liveCount_ != 0 || !impl_->used) return;
  // Bullet keeps history in an emptied world (proxy ids that order its pair cache, its trees'
  // shapes), and with it the order of contacts and of the solver: a level would play a little
  // differently after others than at the start of a process. An empty world starts afresh.
  auto fresh = std::make_unique<Impl>();
  fresh->slots = std::move(impl_->slots);  // all dead: generations carry on, old handles stay stale
  for (auto i = static_cast<std::uint32_t>(fresh->slots.size()) - 1; i >= 1; --i) fresh->freeSlots.push_back(i);  // lowest first
  fresh->gravity = impl_->gravity;
  fresh->world.setGravity(toBt(fresh->gravity));
  fresh->layers = impl_->layers;
  impl_ = std::move(fresh);
}

PhysicsBody PhysicsServer::createBody(const BodyDesc& desc) {
  QF_ASSERT(desc.layer >= 0 && desc.layer <= 31, "layer must be 0..31");
  QF_ASSERT(desc.kind != BodyKind::Dynamic || desc.mass > 0.0f, "a dynamic body needs a positive mass");
  startAfreshIfEmpty();
  Impl& m = *impl_;
  m.used = true;
  std::uint32_t index;
  if (!m.freeSlots.empty()) {
    index = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(m.slots.size());
    m.slots.emplace_back();
  }
  Impl::Slot& s = m.slots[index];
  s.shape = m.shapes.acquire(desc.shape);
  s.user = desc.user;
  s.kind = desc.kind;
  s.live = true;
  s.inWorld = false;
  s.moved = false;
  s.useGravity = desc.useGravity;
  s.mass = desc.mass;
  const btTransform pose = toBt(desc.position, desc.rotation);
  btCollisionShape* shape = ShapeCache::shape(s.shape);

  if (desc.kind == BodyKind::Static) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (desc.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // A sleeping static body is skipped by the per-step box update.
    o->setActivationState(ISLAND_SLEEPING);
    s.object = std::move(o);
    s.pending = true;
    m.pendingStatics.push_back(index);
  } else {
    s.motion = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, s.motion.get(), shape, btVector3(0, 0, 0));
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    auto body = std::make_unique<btRigidBody>(info);
    if (desc.isTrigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s.object = std::move(body);
    m.configureKind(s);
  }
  s.object->setUserIndex(static_cast<int>(index));
  s.object->setUserIndex2(desc.layer);
  s.object->setUserIndex3(static_cast<int>(desc.family));
  if (desc.kind != BodyKind::Static) {
    m.world.addRigidBody(Impl::rigid(s), kMovingGroup, kMovingMask);
    s.inWorld = true;
    m.applyGravity(s);
    m.listKind(index, desc.kind);
    m.moving.push_back(index);
  }
  ++liveCount_;
  return {index, s.generation};
}

void PhysicsServer::destroyBody(PhysicsBody body) {
  Impl& m = *impl_;
  Impl::Slot* s = m.get(body);
  if (!s) return;
  if (s->pending) {
    std::erase(m.pendingStatics, body.index);
    s->pending = false;
  }
  m.removeFromWorld(body.index);
  if (s->kind == BodyKind::Kinematic) std::erase(m.kinematics, body.index);
  if (s->kind != BodyKind::Static) std::erase(m.moving, body.index);
  s->object.reset();
  s->motion.reset();
  m.shapes.release(s->shape);
  s->live = false;
  s->user = 0;
  ++s->generation;
  m.freeSlots.push_back(body.index);
  --liveCount_;
}

bool PhysicsServer::isValid(PhysicsBody body) const { return impl_->get(body) != nullptr; }

void PhysicsServer::flush() { impl_->flush(); }

void PhysicsServer::setPose(PhysicsBody body, const glm::vec3& position, const glm::quat& rotation) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  const btTransform t = toBt(position, rotation);
  s.object->setWorldTransform(t);
  switch (s.kind) {
    case BodyKind::Static:
      s.object->setInterpolationWorldTransform(t);
      m.unbatch(s, body.index);
      if (s.inWorld) m.wakeKinematicsNear(*s.object);  // it may now overlap one that rests
      break;
    case BodyKind::Kinematic:
      // Bullet derives the kinematic velocity from the previous interpolation pose and this one
      // (for awake bodies only).
      s.motion->setWorldTransform(t);
      m.wake(s);
      break;
    case BodyKind::Dynamic:
      s.object->setInterpolationWorldTransform(t);
      s.motion->setWorldTransform(t);
      s.object->activate(true);
      break;
  }
  if (s.inWorld) m.world.updateSingleAabb(s.object.get());
}

void PhysicsServer::pose(PhysicsBody body, glm::vec3& position, glm::quat& rotation) const {
  const btTransform& t = impl_->must(body).object->getWorldTransform();
  position = toGlm(t.getOrigin());
  rotation = toGlm(t.getRotation());
}

void PhysicsServer::setShape(PhysicsBody body, const ShapeDesc& shape) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  auto next = m.shapes.acquire(shape);
  if (next == s.shape) {
    m.shapes.release(next);
    return;
  }
  m.unbatch(s, body.index);
  if (s.inWorld) {
    // Cached collision algorithms belong to the old shape.
    m.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(), &m.dispatcher);
  }
  s.object->setCollisionShape(ShapeCache::shape(next));
  m.shapes.release(s.shape);
  s.shape = next;
  if (s.kind == BodyKind::Dynamic) m.setDynamicMass(s);
  if (s.kind == BodyKind::Kinematic) m.wake(s);  // as if moved: its overlaps are looked for again
  if (s.inWorld) m.world.updateSingleAabb(s.object.get());
}

void PhysicsServer::setKind(PhysicsBody body, BodyKind kind) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  QF_ASSERT(s.kind != BodyKind::Static && kind != BodyKind::Static, "static bodies cannot change kind");
  if (s.kind == kind) return;
  btRigidBody* rb = Impl::rigid(s);
  m.world.removeRigidBody(rb);
  s.kind = kind;
  m.configureKind(s);
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  m.world.addRigidBody(rb, kMovingGroup, kMovingMask);
  m.applyGravity(s);
  m.listKind(body.index, kind);
}

BodyKind PhysicsServer::kind(PhysicsBody body) const { return impl_->must(body).kind; }

void PhysicsServer::setMass(PhysicsBody body, float mass) {
  QF_ASSERT(mass > 0.0f, "mass must be positive");
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  s.mass = mass;
  if (s.kind == BodyKind::Dynamic) m.setDynamicMass(s);
}

void PhysicsServer::setDamping(PhysicsBody body, float linear, float angular) {
  Impl::Slot& s = impl_->must(body);
  if (s.kind != BodyKind::Static) Impl::rigid(s)->setDamping(linear, angular);
}

void PhysicsServer::setUseGravity(PhysicsBody body, bool useGravity) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  s.useGravity = useGravity;
  m.applyGravity(s);
  if (s.kind == BodyKind::Dynamic && useGravity) s.object->activate(true);
}

glm::vec3 PhysicsServer::linearVelocity(PhysicsBody body) const {
  const Impl::Slot& s = impl_->must(body);
  if (s.kind != BodyKind::Dynamic || s.object->getActivationState() == ISLAND_SLEEPING) return glm::vec3(0.0f);
  return toGlm(Impl::rigid(s)->getLinearVelocity());
}

glm::vec3 PhysicsServer::angularVelocity(PhysicsBody body) const {
  const Impl::Slot& s = impl_->must(body);
  if (s.kind != BodyKind::Dynamic || s.object->getActivationState() == ISLAND_SLEEPING) return glm::vec3(0.0f);
  return toGlm(Impl::rigid(s)->getAngularVelocity());
}

void PhysicsServer::setLinearVelocity(PhysicsBody body, const glm::vec3& v) {
  Impl::Slot& s = impl_->must(body);
  if (s.kind != BodyKind::Dynamic) return;
  Impl::rigid(s)->setLinearVelocity(toBt(v));
  s.object->activate(true);
}

void PhysicsServer::setAngularVelocity(PhysicsBody body, const glm::vec3& w) {
  Impl::Slot& s = impl_->must(body);
  if (s.kind != BodyKind::Dynamic) return;
  Impl::rigid(s)->setAngularVelocity(toBt(w));
  s.object->activate(true);
}

void PhysicsServer::applyForce(PhysicsBody body, const glm::vec3& force) {
  Impl::Slot& s = impl_->must(body);
  if (s.kind != BodyKind::Dynamic) return;
  Impl::rigid(s)->applyCentralForce(toBt(force));
  s.object->activate(true);
}

bool PhysicsServer::isSleeping(PhysicsBody body) const {
  const Impl::Slot& s = impl_->must(body);
  return s.kind == BodyKind::Dynamic && s.object->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsServer::wake(PhysicsBody body) {
  Impl::Slot& s = impl_->must(body);
  if (s.kind == BodyKind::Dynamic) s.object->activate(true);
}

void PhysicsServer::setGravity(const glm::vec3& g) {
  Impl& m = *impl_;
  m.gravity = g;
  m.world.setGravity(toBt(g));
  // Bullet only updates awake bodies; a sleeping one would wake up with the old gravity.
  for (Impl::Slot& s : m.slots) {
    if (s.live && s.kind == BodyKind::Dynamic) m.applyGravity(s);
  }
}

glm::vec3 PhysicsServer::gravity() const { return impl_->gravity; }

void PhysicsServer::setLayerCollisions(int layer, std::uint32_t layers) {
  QF_ASSERT(layer >= 0 && layer <= 31, "layer must be 0..31");
  Impl& m = *impl_;
  if (!m.layers.setLayerCollisions(layer, layers)) return;
  m.layers.dropRejectedPairs(*m.broadphase.getOverlappingPairCache(), m.dispatcher);
  m.batchesChanged = true;
}

bool PhysicsServer::layersCollide(int a, int b) const {
  QF_ASSERT(a >= 0 && a <= 31 && b >= 0 && b <= 31, "layer must be 0..31");
  return impl_->layers.meet(a, b);
}

void PhysicsServer::step(float dt) {
  QF_ASSERT(dt > 0.0f, "step length must be positive");
  Impl& m = *impl_;
  m.flush();
  // maxSubSteps 0: exactly one internal step of dt (the engine already fixes dt).
  m.world.stepSimulation(dt, 0);
  m.findBatchOverlaps();
  m.restKinematics(dt);
}

void PhysicsServer::triggerPairs(std::vector<BodyPair>& out) const {
  out.clear();
  const Impl& m = *impl_;
  auto& dispatcher = const_cast<btCollisionDispatcher&>(m.dispatcher);
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (!isTrigger(*a) && !isTrigger(*b)) continue;
    bool overlapping = false;
    for (int k = 0; k < manifold->getNumContacts() && !overlapping; ++k) {
      overlapping = manifold->getContactPoint(k).getDistance() < 0.0f;
    }
    if (!overlapping) continue;
    auto ia = static_cast<std::uint32_t>(a->getUserIndex());
    auto ib = static_cast<std::uint32_t>(b->getUserIndex());
    if (ia > ib) std::swap(ia, ib);
    const Impl::Slot& sa = m.slots[ia];
    const Impl::Slot& sb = m.slots[ib];
    out.push_back({{ia, sa.generation}, {ib, sb.generation}, sa.user, sb.user});
  }
  // Batched triggers never pair in Bullet: their overlaps were found after the step. A body
  // destroyed since is left out.
  for (const BodyPair& p : m.batchPairs) {
    if (!m.get(p.a) || !m.get(p.b)) continue;
    if (p.a.index < p.b.index) {
      out.push_back(p);
    } else {
      out.push_back({p.b, p.a, p.userB, p.userA});
    }
  }
  std::sort(out.begin(), out.end(), [](const BodyPair& x, const BodyPair& y) {
    return std::tie(x.a.index, x.b.index) < std::tie(y.a.index, y.b.index);
  });
  out.erase(std::unique(out.begin(), out.end(), [](const BodyPair& x, const BodyPair& y) { return x.a == y.a && x.b == y.b; }),
            out.end());
}

namespace {

// The broadphase's walk along a segment (Bullet's rayTest and convexSweepTest walk the same way):
// the segment's direction as the tree's box tests want it.
void aim(btBroadphaseRayCallback& walk, const btVector3& from, const btVector3& to) {
  const btVector3 direction = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    walk.m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
    walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0 ? 1u : 0u;
  }
  walk.m_lambda_max = direction.dot(to - from);
}

const btBoxShape* asBox(const btCollisionShape* shape) {
  return shape->getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(shape) : nullptr;
}

// A sphere or a capsule as BoxCast sweeps it, turned by `rotation`; false for other shapes.
bool rounded(const btCollisionShape* shape, const btQuaternion& rotation, RoundedShape& out) {
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    out = {.radius = static_cast<const btSphereShape*>(shape)->getRadius()};
    return true;
  }
  if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const auto* capsule = static_cast<const btCapsuleShape*>(shape);
  btVector3 axis(0, 0, 0);
  axis[capsule->getUpAxis()] = 1;
  out = {.radius = capsule->getRadius(), .halfLength = capsule->getHalfHeight(), .axis = quatRotate(rotation, axis)};
  return true;
}

}  // namespace

bool PhysicsServer::rayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                            BodyHit& hit) {
  Impl& m = *impl_;
  if (!(maxDistance > 0.0f) || layerMask == 0) return false;
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  m.flush();
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction * (std::min(maxDistance, 1.0e6f) / length));

  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    const Impl& m;
    std::uint32_t mask;
    std::uint32_t slot = 0;  // the body hit
    Callback(const Impl& impl, const btVector3& f, const btVector3& t, std::uint32_t layers)
        : ClosestRayResultCallback(f, t), m(impl), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return ((mask >> o->getUserIndex2()) & 1u) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      slot = static_cast<std::uint32_t>(r.m_collisionObject->getUserIndex());
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } cb(m, from, to, layerMask);

  // Bullet's rayTest, with boxes met by the exact slab test (BoxCast) instead of an iterative cast.
  struct Walk final : btBroadphaseRayCallback {
    Callback& cb;
    const TriggerBatches& batches;
    btTransform from, to;
    Walk(Callback& c, const TriggerBatches& b, const btVector3& f, const btVector3& t)
        : cb(c), batches(b), from(btQuaternion::getIdentity(), f), to(btQuaternion::getIdentity(), t) {
      aim(*this, f, t);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (cb.m_closestHitFraction == 0) return false;
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
      if (TriggerBatches::isBatch(*o)) {
        // A batch is met body by body: each child along the ray as if it stood on its own.
        batches.forEachAlong(*o, from.getOrigin(), to.getOrigin(), [this](const TriggerBatches::Member& child) { test(*child.object); });
      } else {
        test(*o);
      }
      return true;
    }
    // One body; a body around the origin is passed over before any cast.
    void test(btCollisionObject& o) {
      if (containsPoint(&o, from.getOrigin())) return;
      if (const btBoxShape* box = asBox(o.getCollisionShape())) {
        BoxHit exact;
        if (rayBox(o.getWorldTransform(), box->getHalfExtentsWithMargin(), from.getOrigin(), to.getOrigin(), exact) &&
            exact.fraction < cb.m_closestHitFraction) {
          btCollisionWorld::LocalRayResult result(&o, nullptr, exact.normal, exact.fraction);
          cb.addSingleResult(result, true);
        }
        return;
      }
      btCollisionWorld::rayTestSingle(from, to, &o, o.getCollisionShape(), o.getWorldTransform(), cb);
    }
  } walk(cb, m.batches, from, to);
  m.broadphase.rayTest(from, to, walk);
  if (!cb.hasHit()) return false;
  m.describeHit(cb.slot, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, hit);
  return true;
}

bool PhysicsServer::sweep(PhysicsBody body, const glm::vec3& from, const glm::vec3& to, BodyHit& hit) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  if (from == to) return false;
  m.flush();
  const auto* shape = static_cast<const btConvexShape*>(s.object->getCollisionShape());
  const btQuaternion rotation = s.object->getWorldTransform().getRotation();
  const btTransform start(rotation, toBt(from)), end(rotation, toBt(to));

  struct Callback final : btCollisionWorld::ClosestConvexResultCallback {
    const PairFilter& layers;
    const btCollisionObject* self;
    btVector3 motion;
    Callback(const PairFilter& l, const btCollisionObject* s, const btVector3& f, const btVector3& t)
        : ClosestConvexResultCallback(f, t), layers(l), self(s), motion(t - f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return blocks(layers, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Surfaces that the motion moves away from (or only grazes) do not stop it.
      if (n.dot(motion) >= 0.0f) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } cb(m.layers, s.object.get(), start.getOrigin(), end.getOrigin());

  // Bullet's convexSweepTest, with a sphere or capsule meeting a box face answered exactly
  // (BoxCast); the rest goes to Bullet's time of impact.
  struct Walk final : btBroadphaseRayCallback {
    Callback& cb;
    const btConvexShape* shape;
    const btTransform &start, &end;
    RoundedShape round;
    bool isRounded;
    Walk(Callback& c, const btConvexShape* sh, const btTransform& s, const btTransform& e)
        : cb(c), shape(sh), start(s), end(e), isRounded(rounded(sh, s.getRotation(), round)) {
      aim(*this, s.getOrigin(), e.getOrigin());
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (cb.m_closestHitFraction == 0) return false;
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
      const btBoxShape* box = isRounded ? asBox(o->getCollisionShape()) : nullptr;
      BoxHit exact;
      const SweepAnswer answer = box ? sweepBox(round, start.getOrigin(), end.getOrigin(), o->getWorldTransform(),
                                                box->getHalfExtentsWithMargin(), exact)
                                     : SweepAnswer::Undecided;
      if (answer == SweepAnswer::Hit && exact.fraction < cb.m_closestHitFraction) {
        btCollisionWorld::LocalConvexResult result(o, nullptr, exact.normal, exact.point, exact.fraction);
        cb.addSingleResult(result, true);
      } else if (answer == SweepAnswer::Undecided) {
        btCollisionWorld::objectQuerySingle(shape, start, end, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
      }
      return true;
    }
  } walk(cb, shape, start, end);
  // The tree is searched with the shape's box (its rotation kept, at the origin) along the path.
  btVector3 boundsMin, boundsMax;
  shape->getAabb(btTransform(rotation), boundsMin, boundsMax);
  m.broadphase.rayTest(start.getOrigin(), end.getOrigin(), walk, boundsMin, boundsMax);
  if (!cb.hasHit()) return false;
  m.describeHit(static_cast<std::uint32_t>(cb.m_hitCollisionObject->getUserIndex()), cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, hit);
  return true;
}

glm::vec3 PhysicsServer::penetration(PhysicsBody body) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  m.flush();
  struct Callback final : btCollisionWorld::ContactResultCallback {
    const PairFilter& layers;
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;
    Callback(const PairFilter& l, const btCollisionObject* o) : layers(l), self(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return blocks(layers, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper*,
                             int, int) override {
      const btScalar depth = -cp.getDistance();
      if (depth <= deepest) return 0;
      // The normal points from body 1 towards body 0.
      deepest = depth;
      push = (w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
      return 0;
    }
  } cb(m.layers, s.object.get());
  m.world.contactTest(s.object.get(), cb);
  return toGlm(cb.push);
}

}  // namespace qf
