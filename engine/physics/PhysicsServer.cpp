#include "engine/physics/PhysicsServer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Assert.h"
#include "engine/physics/ShapeCache.h"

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

bool isTrigger(const btCollisionObject* o) { return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0; }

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

// Which layers meet which: bit m of row n says whether layers n and m meet (kept symmetric).
using LayerMatrix = std::array<std::uint32_t, 32>;

bool meet(const LayerMatrix& layers, int a, int b) {
  return ((layers[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
}

bool meet(const LayerMatrix& layers, const btCollisionObject* a, const btCollisionObject* b) {
  return meet(layers, a->getUserIndex2(), b->getUserIndex2());
}

// Pair filter: the usual group/mask test, the layers that meet, "one family never pairs with
// itself" (a rigid body's extra colliders, a character's child boxes), and no pair of two solid
// bodies that the simulation does not move: their contacts would push nothing (a character or a
// kinematic body resting on the ground, wall blocks waiting in line), and nobody hears contacts
// other than a trigger's. Bullet asks it about every pair of overlapping boxes found in a step, so
// it stays a few comparisons. A body that changes kind rejoins the world, and is asked anew.
struct PairFilter final : btOverlapFilterCallback {
  const LayerMatrix* layers = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
    if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!meet(*layers, a, b)) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && !isTrigger(a) && !isTrigger(b)) return false;
    return a->getUserIndex3() == 0 || a->getUserIndex3() != b->getUserIndex3();
  }
};

// What stops a swept body: solid static or kinematic bodies other than `self` and its family, on
// a layer that meets its own. Simulated bodies do not: the step pushes them out of a kinematic
// mover's way.
bool blocks(const LayerMatrix& layers, const btCollisionObject* self, const btCollisionObject* other) {
  if (other == self || isTrigger(other) || !other->isStaticOrKinematicObject() || !meet(layers, self, other)) return false;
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
    std::int32_t batch = -1;  // the batch holding it (a static trigger), and its child index there
    std::int32_t child = -1;
    bool useGravity = true;
    float mass = 1.0f;
    float restTime = 0.0f;  // kinematic bodies: seconds since the last move
  };

  // Static triggers that joined in one flush, as the children of one compound shape: one Bullet
  // object for up to kBatchSize bodies. Each body keeps its own (unlisted) object for its pose
  // and shape; the compound lists the shape at that pose. A child's index in the compound
  // names its body in contacts and ray hits.
  struct Batch {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btCollisionObject> object;
    std::vector<std::uint32_t> children;  // slot of each child index; 0 once the body is gone
    std::size_t live = 0;
    bool dirty = false;  // has gone children, removed at the next flush
  };
  static constexpr std::size_t kBatchSize = 256;

  btCollisionDispatcher dispatcher{&collisionConfiguration()};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &collisionConfiguration()};
  LayerMatrix layers;
  PairFilter filter;
  ShapeCache shapes;
  std::vector<Slot> slots{1};  // slot 0 is never used: a zero handle is null
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> pendingStatics;
  std::vector<std::unique_ptr<Batch>> batches;  // null where a batch was freed
  std::vector<std::uint32_t> freeBatches;
  std::vector<std::uint32_t> dirtyBatches;
  std::vector<std::uint32_t> kinematics;  // live kinematic bodies, in creation order
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  bool used = false;  // a body was ever made in this Bullet world

  Impl() {
    layers.fill(0xFFFFFFFFu);  // every layer meets every layer
    filter.layers = &layers;
    // Pairs are found once per step, tree against tree, instead of at every insertion.
    broadphase.m_deferedcollide = true;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Kinematic bodies are meant to touch static ones (a moving trigger over the tiles); this
    // silences Bullet's one-time "static-static" notice about exactly that.
    dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() | btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    // Only awake bodies get their boxes refreshed; resting statics are never polled.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(toBt(gravity));
  }

  ~Impl() {
    for (Slot& s : slots) {
      if (s.live) removeFromWorld(s);
    }
    for (auto& b : batches) {
      if (b) world.removeCollisionObject(b->object.get());
    }
  }

  void addStatic(Slot& s) {
    world.addCollisionObject(s.object.get(), kStaticGroup, kStaticMask);
    s.inWorld = true;
  }

  void removeFromWorld(Slot& s) {
    if (s.batch >= 0) leaveBatch(s);
    if (!s.inWorld) return;
    if (s.kind == BodyKind::Static) {
      world.removeCollisionObject(s.object.get());
    } else {
      world.removeRigidBody(rigid(s));
    }
    s.inWorld = false;
  }

  static bool batchable(const Slot& s) {
    return s.kind == BodyKind::Static && !s.moved && isTrigger(s.object.get()) && s.object->getUserIndex3() == 0;
  }

  // A batched body leaves its compound at the next flush; until then its child is a hole that
  // contacts and hits skip.
  void leaveBatch(Slot& s) {
    Batch& b = *batches[static_cast<std::size_t>(s.batch)];
    b.children[static_cast<std::size_t>(s.child)] = 0;
    --b.live;
    if (!b.dirty) dirtyBatches.push_back(static_cast<std::uint32_t>(s.batch));
    b.dirty = true;
    s.batch = s.child = -1;
  }

  // The slot of a batch object's child, or 0 for a hole.
  std::uint32_t childSlot(const btCollisionObject* o, int child) const {
    const Batch& b = *batches[static_cast<std::size_t>(-1 - o->getUserIndex())];
    if (child < 0 || static_cast<std::size_t>(child) >= b.children.size()) return 0;
    return b.children[static_cast<std::size_t>(child)];
  }
  static bool isBatch(const btCollisionObject* o) { return o->getUserIndex() < 0; }

  // A batched body that moves or changes shape leaves its batch and joins on its own at the
  // next flush (a spinning diamond would otherwise rebuild its compound every step).
  void unbatch(Slot& s, std::uint32_t index) {
    if (s.batch < 0) return;
    leaveBatch(s);
    s.moved = true;
    s.pending = true;
    pendingStatics.push_back(index);
  }

  void makeBatch(const std::vector<std::uint32_t>& members) {
    std::uint32_t index;
    if (!freeBatches.empty()) {
      index = freeBatches.back();
      freeBatches.pop_back();
    } else {
      index = static_cast<std::uint32_t>(batches.size());
      batches.emplace_back();
    }
    auto b = std::make_unique<Batch>();
    b->shape = std::make_unique<btCompoundShape>(true, static_cast<int>(members.size()));
    for (std::uint32_t i : members) {
      Slot& s = slots[i];
      s.batch = static_cast<std::int32_t>(index);
      s.child = b->shape->getNumChildShapes();
      b->shape->addChildShape(s.object->getWorldTransform(), s.object->getCollisionShape());
      b->children.push_back(i);
    }
    b->live = members.size();
    b->object = std::make_unique<btCollisionObject>();
    b->object->setCollisionShape(b->shape.get());
    b->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    b->object->setActivationState(ISLAND_SLEEPING);
    b->object->setUserIndex(-1 - static_cast<int>(index));
    b->object->setUserIndex2(slots[members.front()].object->getUserIndex2());  // one layer a batch
    b->object->setUserIndex3(0);
    world.addCollisionObject(b->object.get(), kStaticGroup, kStaticMask);
    batches[index] = std::move(b);
  }

  // Takes the holes out of the batches that have them, and drops emptied batches whole (a group
  // of tiles behind the runner: one Bullet object leaves, not 189).
  void compactBatches() {
    for (std::uint32_t index : dirtyBatches) {
      Batch& b = *batches[index];
      b.dirty = false;
      if (b.live == 0) {
        world.removeCollisionObject(b.object.get());
        batches[index].reset();
        freeBatches.push_back(index);
        continue;
      }
      // From the last child down: Bullet moves the last child into the hole, and every child
      // above the hole has been kept already.
      for (auto i = static_cast<int>(b.children.size()) - 1; i >= 0; --i) {
        const auto at = static_cast<std::size_t>(i);
        if (b.children[at] != 0) continue;
        b.shape->removeChildShapeByIndex(i);
        b.children[at] = b.children.back();
        b.children.pop_back();
        if (at < b.children.size()) slots[b.children[at]].child = i;
      }
      b.shape->recalculateLocalAabb();
      world.updateSingleAabb(b.object.get());
    }
    dirtyBatches.clear();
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

  // Static bodies join the world at the first step or query after they were made. The static
  // triggers among them (the track's tiles) join as batches: split in halves along their widest
  // extent until each part holds at most kBatchSize, each part one compound. A track laid group by
  // group gives a batch a group, and a group that falls behind leaves as one object.
  void flush() {
    compactBatches();
    if (pendingStatics.empty()) return;
    wakeKinematics();
    std::map<int, std::vector<std::uint32_t>> triggersByLayer;
    for (std::uint32_t i : pendingStatics) {
      Slot& s = slots[i];
      s.pending = false;
      if (batchable(s)) {
        triggersByLayer[s.object->getUserIndex2()].push_back(i);
      } else {
        addStatic(s);
      }
    }
    pendingStatics.clear();
    for (auto& [layer, members] : triggersByLayer) batchInHalves(members);
  }

  void batchInHalves(std::vector<std::uint32_t>& members) {
    if (members.size() <= kBatchSize) {
      makeBatch(members);
      return;
    }
    btVector3 mn = slots[members.front()].object->getWorldTransform().getOrigin(), mx = mn;
    for (std::uint32_t i : members) {
      mn.setMin(slots[i].object->getWorldTransform().getOrigin());
      mx.setMax(slots[i].object->getWorldTransform().getOrigin());
    }
    const int axis = (mx - mn).maxAxis();
    const auto mid = members.begin() + static_cast<std::ptrdiff_t>(members.size() / 2);
    std::nth_element(members.begin(), mid, members.end(), [this, axis](std::uint32_t a, std::uint32_t b) {
      const btScalar pa = slots[a].object->getWorldTransform().getOrigin()[axis];
      const btScalar pb = slots[b].object->getWorldTransform().getOrigin()[axis];
      return pa < pb || (pa == pb && a < b);
    });
    std::vector<std::uint32_t> high(mid, members.end());
    members.erase(mid, members.end());
    batchInHalves(members);
    batchInHalves(high);
  }

  // Kinematic bodies that rest sleep. Bullet keeps a kinematic body awake for good (its mass
  // of zero files it with the static bodies, which Bullet's own sleep rule skips), and an awake
  // body's box takes part in the pair search of every step: some forty wall blocks waiting for
  // the runner made each step walk the tile tree. So the server applies Bullet's rule to them:
  // a kinematic body that has not been moved for kRestSeconds sleeps, and its box joins the
  // resting ones. Its pairs stay as they were (it has not moved); moving it wakes it. A static
  // body that joins the world or moves could meet a sleeping one, which would then report
  // nothing: a batch of new static bodies (a group of tiles laid, rare) wakes every kinematic
  // body, a static body that moves (a spinning diamond, every step) those its box touches.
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

  void wakeKinematics() {
    for (std::uint32_t i : kinematics) wake(slots[i]);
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
  s.batch = s.child = -1;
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
  m.removeFromWorld(*s);
  if (s->kind == BodyKind::Kinematic) std::erase(m.kinematics, body.index);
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
  const auto row = static_cast<std::size_t>(layer);
  if (m.layers[row] == layers) return;
  for (std::size_t other = 0; other < m.layers.size(); ++other) {
    const std::uint32_t bit = 1u << other;
    const std::uint32_t back = 1u << row;
    m.layers[other] = (layers & bit) != 0 ? (m.layers[other] | back) : (m.layers[other] & ~back);
  }
  m.layers[row] = layers;
  // Pairs of layers that no longer meet go now; Bullet asks the filter again about overlapping
  // boxes at every step, so pairs of layers that meet again are found at the next one.
  struct Drop final : btOverlapCallback {
    const PairFilter& filter;
    explicit Drop(const PairFilter& f) : filter(f) {}
    bool processOverlap(btBroadphasePair& pair) override { return !filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1); }
  } drop(m.filter);
  m.broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &m.dispatcher);
}

bool PhysicsServer::layersCollide(int a, int b) const {
  QF_ASSERT(a >= 0 && a <= 31 && b >= 0 && b <= 31, "layer must be 0..31");
  return meet(impl_->layers, a, b);
}

void PhysicsServer::step(float dt) {
  QF_ASSERT(dt > 0.0f, "step length must be positive");
  Impl& m = *impl_;
  m.flush();
  // maxSubSteps 0: exactly one internal step of dt (the engine already fixes dt).
  m.world.stepSimulation(dt, 0);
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
    if (!isTrigger(a) && !isTrigger(b)) continue;
    bool overlapping = false;
    for (int k = 0; k < manifold->getNumContacts() && !overlapping; ++k) {
      overlapping = manifold->getContactPoint(k).getDistance() < 0.0f;
    }
    if (!overlapping) continue;
    // A batch's side is the child the contact names (contacts between two batched bodies are
    // never searched: both are static).
    const btManifoldPoint& point = manifold->getContactPoint(0);
    auto ia = Impl::isBatch(a) ? m.childSlot(a, point.m_index0) : static_cast<std::uint32_t>(a->getUserIndex());
    auto ib = Impl::isBatch(b) ? m.childSlot(b, point.m_index1) : static_cast<std::uint32_t>(b->getUserIndex());
    if (ia == 0 || ib == 0) continue;  // a body gone since the step
    if (ia > ib) std::swap(ia, ib);
    const Impl::Slot& sa = m.slots[ia];
    const Impl::Slot& sb = m.slots[ib];
    out.push_back({{ia, sa.generation}, {ib, sb.generation}, sa.user, sb.user});
  }
  std::sort(out.begin(), out.end(), [](const BodyPair& x, const BodyPair& y) {
    return std::tie(x.a.index, x.b.index) < std::tie(y.a.index, y.b.index);
  });
  out.erase(std::unique(out.begin(), out.end(), [](const BodyPair& x, const BodyPair& y) { return x.a == y.a && x.b == y.b; }),
            out.end());
}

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
    std::uint32_t slot = 0;  // the body hit: a batch's hit names its child
    Callback(const Impl& impl, const btVector3& f, const btVector3& t, std::uint32_t layers)
        : ClosestRayResultCallback(f, t), m(impl), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return ((mask >> o->getUserIndex2()) & 1u) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const btCollisionObject* o = r.m_collisionObject;
      std::uint32_t index = static_cast<std::uint32_t>(o->getUserIndex());
      if (Impl::isBatch(o)) {
        index = m.childSlot(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (index == 0) return m_closestHitFraction;
      }
      if (containsPoint(m.slots[index].object.get(), m_rayFromWorld)) return m_closestHitFraction;
      slot = index;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } cb(m, from, to, layerMask);
  m.world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  m.describeHit(cb.slot, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, hit);
  return true;
}

bool PhysicsServer::sweep(PhysicsBody body, const glm::vec3& from, const glm::vec3& to, BodyHit& hit) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  if (from == to) return false;
  m.flush();
  const btQuaternion rotation = s.object->getWorldTransform().getRotation();
  const btTransform start(rotation, toBt(from)), end(rotation, toBt(to));

  struct Callback final : btCollisionWorld::ClosestConvexResultCallback {
    const LayerMatrix& layers;
    const btCollisionObject* self;
    btVector3 motion;
    Callback(const LayerMatrix& l, const btCollisionObject* s, const btVector3& f, const btVector3& t)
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
  m.world.convexSweepTest(static_cast<const btConvexShape*>(s.object->getCollisionShape()), start, end, cb, 0.0f);
  if (!cb.hasHit()) return false;
  m.describeHit(static_cast<std::uint32_t>(cb.m_hitCollisionObject->getUserIndex()), cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, hit);
  return true;
}

glm::vec3 PhysicsServer::penetration(PhysicsBody body) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  m.flush();
  struct Callback final : btCollisionWorld::ContactResultCallback {
    const LayerMatrix& layers;
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;
    Callback(const LayerMatrix& l, const btCollisionObject* o) : layers(l), self(o) {}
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
