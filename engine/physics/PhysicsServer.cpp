#include "engine/physics/PhysicsServer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

namespace qf {
namespace {

// Bullet's own allocations (a proxy, a tree node and a collision object per collider, freed
// when it goes) come from calloc by default, which skips glibc's per-thread cache and, after a
// scene's worth of frees, sorts through freed chunks on many calls: a level build spent more on
// those thousands of small blocks than on inserting them. They come instead from the object
// pool's size classes (Object::allocateBlock, whose free lists keep their memory for reuse),
// zeroed as calloc's were. Bullet frees without a size, so each block carries its size in a
// 16-byte header, which also keeps Bullet's 16-byte alignment. Installed during static
// initialisation, before any Bullet object exists (PhysicsServer makes them at run time), so
// every block freed is one of ours.
#if !defined(__SANITIZE_ADDRESS__)  // under AddressSanitizer Bullet keeps its own allocator
constexpr std::size_t kBulletHeader = 16;

void* takeBulletBlock(std::size_t size) {
  auto* block = static_cast<char*>(Object::allocateBlock(size + kBulletHeader));
  std::memcpy(block, &size, sizeof size);
  std::memset(block + kBulletHeader, 0, size);
  return block + kBulletHeader;
}

void giveBulletBlock(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kBulletHeader;
  std::size_t size;
  std::memcpy(&size, block, sizeof size);
  Object::freeBlock(block, size + kBulletHeader);
}

[[maybe_unused]] const bool kBulletBlocksInstalled = [] {
  btAlignedAllocSetCustom(&takeBulletBlock, &giveBulletBlock);
  return true;
}();
#endif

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

// Ordering key of the shape cache: equal shapes share one Bullet shape (all tiles use one box).
using ShapeKey = std::tuple<int, float, float, float, float, float, int>;
ShapeKey keyOf(const ShapeDesc& s) {
  switch (s.kind) {
    case ShapeKind::Box: return {0, s.halfExtents.x, s.halfExtents.y, s.halfExtents.z, 0.0f, 0.0f, 0};
    case ShapeKind::Sphere: return {1, 0.0f, 0.0f, 0.0f, s.radius, 0.0f, 0};
    case ShapeKind::Capsule: return {2, 0.0f, 0.0f, 0.0f, s.radius, s.height, s.axis};
  }
  return {};
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      QF_ASSERT(s.halfExtents.x > 0.0f && s.halfExtents.y > 0.0f && s.halfExtents.z > 0.0f, "box size must be positive");
      auto box = std::make_unique<btBoxShape>(toBt(s.halfExtents));
      // Bullet keeps the margin inside the box; thin boxes need a thinner one.
      const float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
      if (box->getMargin() > 0.5f * smallest) {
        box->setMargin(0.5f * smallest);
      }
      return box;
    }
    case ShapeKind::Sphere:
      QF_ASSERT(s.radius > 0.0f, "sphere radius must be positive");
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule: {
      QF_ASSERT(s.radius > 0.0f, "capsule radius must be positive");
      QF_ASSERT(s.axis >= 0 && s.axis <= 2, "capsule axis must be 0, 1 or 2");
      const float cylinder = s.height - 2.0f * s.radius;
      if (cylinder <= 0.0f) return std::make_unique<btSphereShape>(s.radius);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
      return std::make_unique<btCapsuleShape>(s.radius, cylinder);
    }
  }
  return nullptr;
}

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

// Pair filter: the usual group/mask test, plus "one family never pairs with itself" (a rigid
// body's extra colliders, a character's child boxes).
struct FamilyFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
    if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return a->getUserIndex3() == 0 || a->getUserIndex3() != b->getUserIndex3();
  }
};

// The broadphase's intrusive proxy lists (same layout as Bullet's own helpers).
void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) {
    item->links[0]->links[1] = item->links[1];
  } else {
    list = item->links[1];
  }
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

void listPrepend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

}  // namespace

struct PhysicsServer::Impl {
  // Fills a hit from what Bullet reported about the nearest object it met.
  void describeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal, btScalar fraction,
                   BodyHit& hit) const {
    const auto index = static_cast<std::uint32_t>(object->getUserIndex());
    hit.body = {index, slots[index].generation};
    hit.user = slots[index].user;
    hit.point = toGlm(point);
    hit.normal = glm::normalize(toGlm(normal));
    hit.fraction = fraction;
  }

  struct ShapeEntry {
    std::unique_ptr<btCollisionShape> shape;
    int refs = 0;
  };
  using ShapeMap = std::map<ShapeKey, ShapeEntry>;

  struct Slot {
    btCollisionObject* object = nullptr;  // a btRigidBody unless static
    btDefaultMotionState* motion = nullptr;
    ShapeMap::iterator shape;
    std::uint64_t user = 0;
    std::uint32_t generation = 1;
    BodyKind kind = BodyKind::Static;
    bool live = false;
    bool inWorld = false;
    bool useGravity = true;
    float mass = 1.0f;
    int pending = -1;  // index in pendingStatics while waiting for flush()
    std::uint32_t pairStamp = 0;  // the scan of the pair cache that found the body in a pair
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btDbvt looseTree;  // stays empty: where flush() makes each proxy of a batch as a loose leaf
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  FamilyFilter filter;
  ShapeMap shapes;
  std::vector<Slot> slots{1};  // slot 0 is never used: a zero handle is null
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> pendingStatics;
  std::vector<std::uint32_t> order;  // scratch of flush()
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  Impl() {
    // Pairs are found once per step, tree against tree, instead of at every insertion.
    broadphase.m_deferedcollide = true;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Kinematic bodies are meant to touch static ones (a moving trigger over the tiles); this
    // silences Bullet's one-time "static-static" notice about exactly that.
    dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() | btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(toBt(gravity));
  }

  ~Impl() {
    settle();
    for (Slot& s : slots) {
      if (!s.live) continue;
      remove(s);
      delete s.object;
      delete s.motion;
    }
  }

  // Static bodies get a broadphase proxy but stay out of the world's object list: Bullet's step
  // walks that list four times (activation, islands, kinematic state, AABBs), and resting
  // statics need none of it. Pairs, rays, sweeps and contact tests all go through the
  // broadphase, so they still see them; the solver treats them as the fixed body.
  void addStatic(Slot& s) {
    btCollisionObject* o = s.object;
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    o->setBroadphaseHandle(broadphase.createProxy(mn, mx, o->getCollisionShape()->getShapeType(), o, kStaticGroup, kStaticMask,
                                                  &dispatcher));
    s.inWorld = true;
  }

  void remove(Slot& s) {
    if (!s.inWorld) return;
    if (s.kind == BodyKind::Static) {
      btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
      broadphase.destroyProxy(proxy, &dispatcher);
      s.object->setBroadphaseHandle(nullptr);
    } else {
      world.removeCollisionObject(s.object);
    }
    s.inWorld = false;
  }

  // The world's AABB refresh for one object (it needs no membership of the object list).
  void refreshAabb(Slot& s) {
    settle();
    if (s.inWorld) world.updateSingleAabb(s.object);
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

  ShapeMap::iterator acquireShape(const ShapeDesc& d) {
    auto [it, inserted] = shapes.try_emplace(keyOf(d));
    if (inserted) it->second.shape = makeShape(d);
    ++it->second.refs;
    return it;
  }
  void releaseShape(ShapeMap::iterator it) {
    if (--it->second.refs == 0) shapes.erase(it);
  }

  static btRigidBody* rigid(Slot& s) { return static_cast<btRigidBody*>(s.object); }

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
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    // Either way the body starts at rest: a released kinematic body does not keep the speed
    // Bullet derived from its last scripted move.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    if (s.kind == BodyKind::Kinematic) {
      body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setMassProps(0.0f, btVector3(0, 0, 0));
      body->updateInertiaTensor();
      body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body->setCollisionFlags(flags);
      setDynamicMass(s);
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0.0f);
    }
  }

  // Resting proxies keyed by the centre of their box, for the orderings below (a packed copy: no
  // pointer chasing while sorting). Ties go by `id`: Bullet's proxy id (creation order) for
  // proxies made already, the slot for stragglers about to be made.
  struct Keyed {
    float p[3];
    int id;
    std::uint32_t slot;
    btDbvtNode* leaf;
  };
  std::vector<Keyed> keyed;

  static Keyed keyedLeaf(btDbvtNode* leaf, std::uint32_t slot) {
    const btVector3 c = leaf->volume.Center();
    return {{c.x(), c.y(), c.z()}, static_cast<btDbvtProxy*>(leaf->data)->m_uniqueId, slot, leaf};
  }

  // Puts the median of keyed[lo, hi) along the longest axis of their centres at `mid`, smaller
  // ones before it.
  void splitAtMedian(std::size_t lo, std::size_t mid, std::size_t hi) {
    float mn[3] = {keyed[lo].p[0], keyed[lo].p[1], keyed[lo].p[2]}, mx[3] = {mn[0], mn[1], mn[2]};
    for (std::size_t i = lo + 1; i < hi; ++i) {
      for (int a = 0; a < 3; ++a) {
        mn[a] = std::min(mn[a], keyed[i].p[a]);
        mx[a] = std::max(mx[a], keyed[i].p[a]);
      }
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
      if (mx[a] - mn[a] > mx[axis] - mn[axis]) axis = a;
    }
    std::nth_element(keyed.begin() + static_cast<std::ptrdiff_t>(lo), keyed.begin() + static_cast<std::ptrdiff_t>(mid),
                     keyed.begin() + static_cast<std::ptrdiff_t>(hi), [axis](const Keyed& a, const Keyed& b) {
                       return a.p[axis] < b.p[axis] || (a.p[axis] == b.p[axis] && a.id < b.id);
                     });
  }

  // Median-first order, level by level: a tree fed leaf by leaf in this order stays about
  // 2 log2(n) deep whatever order the game made the bodies in. For the few stragglers that go
  // straight into the resting tree.
  void medianOrder() {
    order.clear();
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, keyed.size()}}, next;
    while (!ranges.empty()) {
      next.clear();
      for (auto [lo, hi] : ranges) {
        if (lo >= hi) continue;
        const std::size_t mid = lo + (hi - lo) / 2;
        splitAtMedian(lo, mid, hi);
        order.push_back(keyed[mid].slot);
        next.emplace_back(lo, mid);
        next.emplace_back(mid + 1, hi);
      }
      ranges.swap(next);
    }
  }

  // A node allocated as Bullet allocates its own, so that Bullet frees it like one.
  static btDbvtNode* newNode(btDbvtNode* a, btDbvtNode* b) {
    auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    node->parent = nullptr;
    node->childs[0] = a;
    node->childs[1] = b;
    a->parent = node;
    b->parent = node;
    Merge(a->volume, b->volume, node->volume);
    return node;
  }

  // Orders keyed[] along a Morton curve over the centres' bounding box (10 bits an axis), so that
  // every run of neighbours in the order is a compact patch of space. Ties go by proxy id.
  void sortAlongMortonCurve() {
    float mn[3] = {keyed[0].p[0], keyed[0].p[1], keyed[0].p[2]}, mx[3] = {mn[0], mn[1], mn[2]};
    for (const Keyed& k : keyed) {
      for (int a = 0; a < 3; ++a) {
        mn[a] = std::min(mn[a], k.p[a]);
        mx[a] = std::max(mx[a], k.p[a]);
      }
    }
    auto spread = [](std::uint32_t v) {  // 10 bits -> every third of 30
      v &= 0x3ffu;
      v = (v | (v << 16)) & 0x030000ffu;
      v = (v | (v << 8)) & 0x0300f00fu;
      v = (v | (v << 4)) & 0x030c30c3u;
      v = (v | (v << 2)) & 0x09249249u;
      return v;
    };
    codes.resize(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      std::uint32_t code = 0;
      for (int a = 0; a < 3; ++a) {
        const float extent = mx[a] - mn[a];
        float t = extent > 0.0f ? (keyed[i].p[a] - mn[a]) / extent : 0.0f;
        if (!(t >= 0.0f)) t = 0.0f;  // also NaN from a body at an absurd place: any order is correct
        if (t > 1.0f) t = 1.0f;
        code |= spread(static_cast<std::uint32_t>(t * 1023.0f)) << a;
      }
      codes[i] = {code, keyed[i].id, static_cast<std::uint32_t>(i)};
    }
    std::sort(codes.begin(), codes.end());
    sortedKeyed.resize(keyed.size());
    for (std::size_t i = 0; i < codes.size(); ++i) sortedKeyed[i] = keyed[std::get<2>(codes[i])];
    keyed.swap(sortedKeyed);
  }
  std::vector<std::tuple<std::uint32_t, int, std::uint32_t>> codes;  // scratch of the sort
  std::vector<Keyed> sortedKeyed;

  // The tree over the leaves keyed[lo, hi) once sorted along the Morton curve, halved at every
  // level: ceil(log2 n) deep, one node per split. Bullet's own insert walks down the tree for
  // every leaf and ends about 2 log2 n deep.
  btDbvtNode* buildTree(std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) return keyed[lo].leaf;
    const std::size_t mid = lo + (hi - lo) / 2;
    btDbvtNode* a = buildTree(lo, mid);
    btDbvtNode* b = buildTree(mid, hi);
    return newNode(a, b);
  }

  // Swaps two of Bullet's proxy trees field by field.
  static void swapTrees(btDbvt& a, btDbvt& b) {
    std::swap(a.m_root, b.m_root);
    std::swap(a.m_free, b.m_free);
    std::swap(a.m_lkhd, b.m_lkhd);
    std::swap(a.m_leaves, b.m_leaves);
    std::swap(a.m_opath, b.m_opath);
  }

  // Hangs a batch's tree under a new root beside the resting tree. Inserted leaf by leaf, each
  // new group at the far end of the track would go in below the last one while the other end is
  // removed, and the resting tree would get one level deeper per group (measured: depth 200
  // after 200 groups, inserts four times the cost). As a subtree of its own a group adds one
  // level, which goes again once the older part of the track is gone.
  void graft(btDbvtNode* sub, std::size_t leaves) {
    btDbvt& resting = broadphase.m_sets[1];
    resting.m_root = resting.m_root ? newNode(resting.m_root, sub) : sub;
    resting.m_leaves += static_cast<int>(leaves);
    // Grafts stack up while something of each group stays (a piece the player has not passed,
    // a prop that is never removed): past 2 log2 n + 8 levels the tree is rebuilt over its
    // leaves (about as dear as building the batches again, every few groups of a long bonus
    // run). The check walks the tree once per graft (a group, not a frame).
    const int log2n = static_cast<int>(std::bit_width(static_cast<unsigned>(resting.m_leaves)));
    if (btDbvt::maxdepth(resting.m_root) > 2 * log2n + 8) rebuildResting();
  }

  void rebuildResting() {
    btDbvt& resting = broadphase.m_sets[1];
    keyed.clear();
    std::vector<btDbvtNode*> stack{resting.m_root};
    while (!stack.empty()) {
      btDbvtNode* n = stack.back();
      stack.pop_back();
      if (n->isleaf()) {
        keyed.push_back(keyedLeaf(n, 0));
        continue;
      }
      stack.push_back(n->childs[0]);
      stack.push_back(n->childs[1]);
      btAlignedFree(n);
    }
    sortAlongMortonCurve();
    resting.m_root = buildTree(0, keyed.size());
    resting.m_root->parent = nullptr;
  }

  void flush() {
    settle();
    if (pendingStatics.empty()) return;
    // Bullet inserts every new proxy into its tree of moving proxies and moves the ones that
    // stay put into its tree of resting proxies two steps later, one by one in reverse creation
    // order. Static bodies never move, so they go straight to rest: with the moving tree
    // swapped out, createProxy inserts where we choose (pair search is deferred, so it touches
    // nothing else), and the proxies are then filed in the resting list.
    constexpr std::size_t kBuiltBatch = 32;
    keyed.clear();
    if (pendingStatics.size() >= kBuiltBatch) {
      // A batch: each proxy is made in an empty tree (Bullet's insert has nowhere to walk) and
      // taken out as a loose leaf; the batch's own tree is built over the leaves and grafted.
      swapTrees(broadphase.m_sets[0], looseTree);
      btDbvt& loose = broadphase.m_sets[0];
      for (std::uint32_t i : pendingStatics) {
        Slot& s = slots[i];
        addStatic(s);
        s.pending = -1;
        keyed.push_back(keyedLeaf(loose.m_root, i));
        loose.m_root = nullptr;
        loose.m_leaves = 0;
      }
      swapTrees(broadphase.m_sets[0], looseTree);
      sortAlongMortonCurve();
      graft(buildTree(0, keyed.size()), pendingStatics.size());
      for (std::uint32_t i : pendingStatics) fileResting(slots[i]);
    } else {
      // A few stragglers go straight into the resting tree, medians first.
      for (std::uint32_t i : pendingStatics) {
        const btVector3& o = slots[i].object->getWorldTransform().getOrigin();
        keyed.push_back({{o.x(), o.y(), o.z()}, static_cast<int>(i), i, nullptr});
      }
      medianOrder();
      swapTrees(broadphase.m_sets[0], broadphase.m_sets[1]);
      for (std::uint32_t i : order) {
        Slot& s = slots[i];
        addStatic(s);
        s.pending = -1;
      }
      swapTrees(broadphase.m_sets[0], broadphase.m_sets[1]);
      for (std::uint32_t i : order) fileResting(slots[i]);
    }
    pendingStatics.clear();
  }

  void fileResting(Slot& s) {
    constexpr int kResting = btDbvtBroadphase::STAGECOUNT;
    auto* proxy = static_cast<btDbvtProxy*>(s.object->getBroadphaseHandle());
    listRemove(proxy, broadphase.m_stageRoots[proxy->stage]);
    proxy->stage = kResting;
    listPrepend(proxy, broadphase.m_stageRoots[kResting]);
  }

  // ---- removing resting static bodies, many per frame ------------------------------------------
  //
  // Bullet removes a leaf and then refits every ancestor whose box shrinks. Tiles leave from the
  // back edge of the track, so nearly every removal shrinks every box up to the root: 189
  // removals were 189 walks of ~11 levels over the same few nodes, and each one also scanned the
  // whole pair cache twice. Here a resting static body's leaf is unlinked at once (no query, ray,
  // sweep or step can reach it from then on) and the body is freed, but the node above the place
  // it left is only noted: settle() refits the noted boxes and their ancestors once for the whole
  // batch, children first. settle() runs at the end of the frame (the module's endFrame) and
  // before anything changes the world; until then the boxes above a removed leaf are only larger
  // than needed, so queries, which do not settle, are still exact. The pair cache is scanned only
  // for a body that was in a pair after the last step.

  // An internal node taken out of the tree points at itself. It is freed by settle(), not at
  // once: it may be a node noted earlier, and its memory must not become another node meanwhile.
  static bool isDetached(const btDbvtNode* n) { return n->parent == n; }
  // While settle() runs, the nodes it is about to refit carry an inverted box (min x above max
  // x), which no real box has; the refit overwrites it before settle() returns.
  static bool isMarked(const btDbvtNode* n) { return n->volume.Mins().x() > n->volume.Maxs().x(); }
  static void mark(btDbvtNode* n) {
    n->volume.tMins().setX(1.0f);
    n->volume.tMaxs().setX(0.0f);
  }

  std::vector<btDbvtNode*> refitFrom;      // nodes that lost a child (some detached since)
  std::vector<btDbvtNode*> detachedNodes;  // internal nodes taken out of the tree

  // True when `s` is a static body resting in the tree of resting proxies (where every static
  // body is unless it was moved in the last two steps).
  bool resting(const Slot& s) const {
    return s.kind == BodyKind::Static && s.inWorld &&
           static_cast<const btDbvtProxy*>(s.object->getBroadphaseHandle())->stage == btDbvtBroadphase::STAGECOUNT;
  }

  // Pairs are only ever made by the step (the pair search is deferred), so the bodies in a pair
  // are found with one scan of the cache after each step, at the first removal that asks. A slot
  // stamped by an older scan (or reused since) only costs a needless scan for its pairs.
  std::uint32_t pairScan = 0;
  bool pairsScanned = false;
  bool mayHavePairs(const Slot& s) {
    if (!pairsScanned) {
      ++pairScan;
      const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i) {
        for (const btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
          const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
          slots[static_cast<std::size_t>(o->getUserIndex())].pairStamp = pairScan;
        }
      }
      pairsScanned = true;
    }
    return s.pairStamp == pairScan;
  }

  // Takes a resting static body out of the broadphase as Bullet's destroyProxy does, without the
  // refit (see above). Its pairs go with it, and with them their contact manifolds.
  void retire(Slot& s) {
    auto* proxy = static_cast<btDbvtProxy*>(s.object->getBroadphaseHandle());
    unlinkLeaf(broadphase.m_sets[1], proxy->leaf);
    listRemove(proxy, broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
    if (mayHavePairs(s)) broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
    btAlignedFree(proxy);
    broadphase.m_needcleanup = true;
    s.object->setBroadphaseHandle(nullptr);
    s.inWorld = false;
  }

  // Bullet's removal of a leaf without the refit: the sibling takes the parent's place, the
  // parent leaves the tree, and the node above is noted for settle().
  void unlinkLeaf(btDbvt& tree, btDbvtNode* leaf) {
    if (leaf == tree.m_root) {
      tree.m_root = nullptr;
    } else {
      btDbvtNode* parent = leaf->parent;
      btDbvtNode* up = parent->parent;
      btDbvtNode* sibling = parent->childs[parent->childs[0] == leaf ? 1 : 0];
      sibling->parent = up;
      if (up) {
        up->childs[up->childs[0] == parent ? 0 : 1] = sibling;
        refitFrom.push_back(up);
      } else {
        tree.m_root = sibling;
      }
      parent->parent = parent;
      detachedNodes.push_back(parent);
    }
    btAlignedFree(leaf);
    --tree.m_leaves;
  }

  // Each marked node's box from its children's, children first.
  static void refit(btDbvtNode* n) {
    for (btDbvtNode* c : n->childs) {
      if (c->isinternal() && isMarked(c)) refit(c);
    }
    Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume);
  }

  void settle() {
    // Every removal but that of the last leaf detaches a node.
    if (detachedNodes.empty()) return;
    // The boxes to recompute: each noted node still in the tree and its ancestors, each marked
    // once (a walk stops at the first node marked already, whose ancestors are marked too).
    for (btDbvtNode* n : refitFrom) {
      if (isDetached(n)) continue;  // the node above its place was noted when it left
      for (; n && !isMarked(n); n = n->parent) mark(n);
    }
    refitFrom.clear();
    btDbvtNode* root = broadphase.m_sets[1].m_root;
    if (root && root->isinternal() && isMarked(root)) refit(root);
    for (btDbvtNode* n : detachedNodes) btAlignedFree(n);
    detachedNodes.clear();
  }
};

PhysicsServer::PhysicsServer() : impl_(std::make_unique<Impl>()) {}

PhysicsServer::~PhysicsServer() = default;

PhysicsBody PhysicsServer::createBody(const BodyDesc& desc) {
  QF_ASSERT(desc.layer >= 0 && desc.layer <= 31, "layer must be 0..31");
  QF_ASSERT(desc.kind != BodyKind::Dynamic || desc.mass > 0.0f, "a dynamic body needs a positive mass");
  Impl& m = *impl_;
  std::uint32_t index;
  if (!m.freeSlots.empty()) {
    index = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(m.slots.size());
    m.slots.emplace_back();
  }
  Impl::Slot& s = m.slots[index];
  s.shape = m.acquireShape(desc.shape);
  s.user = desc.user;
  s.kind = desc.kind;
  s.live = true;
  s.inWorld = false;
  s.useGravity = desc.useGravity;
  s.mass = desc.mass;
  s.pending = -1;
  s.pairStamp = 0;
  const btTransform pose = toBt(desc.position, desc.rotation);
  btCollisionShape* shape = s.shape->second.shape.get();

  if (desc.kind == BodyKind::Static) {
    auto* o = new btCollisionObject();
    o->setCollisionShape(shape);
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (desc.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Resting static bodies are skipped by the per-step AABB update.
    o->setActivationState(ISLAND_SLEEPING);
    s.object = o;
    s.motion = nullptr;
    s.pending = static_cast<int>(m.pendingStatics.size());
    m.pendingStatics.push_back(index);
  } else {
    s.motion = new btDefaultMotionState(pose);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, s.motion, shape, btVector3(0, 0, 0));
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    auto* body = new btRigidBody(info);
    s.object = body;
    if (desc.isTrigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m.configureKind(s);
  }
  s.object->setUserIndex(static_cast<int>(index));
  s.object->setUserIndex2(desc.layer);
  s.object->setUserIndex3(static_cast<int>(desc.family));
  if (desc.kind != BodyKind::Static) {
    m.world.addRigidBody(Impl::rigid(s), kMovingGroup, kMovingMask);
    s.inWorld = true;
    m.applyGravity(s);
  }
  ++liveCount_;
  return {index, s.generation};
}

void PhysicsServer::destroyBody(PhysicsBody body) {
  Impl& m = *impl_;
  Impl::Slot* s = m.get(body);
  if (!s) return;
  if (s->pending >= 0) {
    const auto at = static_cast<std::size_t>(s->pending);
    m.pendingStatics[at] = m.pendingStatics.back();
    m.slots[m.pendingStatics[at]].pending = static_cast<int>(at);
    m.pendingStatics.pop_back();
    s->pending = -1;
  }
  if (m.resting(*s)) {
    m.retire(*s);
  } else {
    if (s->inWorld) m.settle();  // the tree is left tight for Bullet's own removal
    m.remove(*s);
  }
  delete s->object;
  delete s->motion;
  m.releaseShape(s->shape);
  s->object = nullptr;
  s->motion = nullptr;
  s->live = false;
  s->inWorld = false;
  s->user = 0;
  ++s->generation;
  m.freeSlots.push_back(body.index);
  --liveCount_;
}

bool PhysicsServer::isValid(PhysicsBody body) const { return impl_->get(body) != nullptr; }

void PhysicsServer::flush() { impl_->flush(); }

void PhysicsServer::settle() { impl_->settle(); }

bool PhysicsServer::unsettled() const { return !impl_->detachedNodes.empty(); }

void PhysicsServer::setPose(PhysicsBody body, const glm::vec3& position, const glm::quat& rotation) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  const btTransform t = toBt(position, rotation);
  s.object->setWorldTransform(t);
  switch (s.kind) {
    case BodyKind::Static:
      s.object->setInterpolationWorldTransform(t);
      break;
    case BodyKind::Kinematic:
      // Bullet derives the kinematic velocity from the previous interpolation pose and this one.
      s.motion->setWorldTransform(t);
      break;
    case BodyKind::Dynamic:
      s.object->setInterpolationWorldTransform(t);
      s.motion->setWorldTransform(t);
      s.object->activate(true);
      break;
  }
  m.refreshAabb(s);
}

void PhysicsServer::pose(PhysicsBody body, glm::vec3& position, glm::quat& rotation) const {
  const Impl::Slot* s = impl_->get(body);
  QF_ASSERT(s, "stale or null physics body handle");
  const btTransform& t = s->object->getWorldTransform();
  position = toGlm(t.getOrigin());
  rotation = toGlm(t.getRotation());
}

void PhysicsServer::setShape(PhysicsBody body, const ShapeDesc& shape) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  m.settle();
  auto next = m.acquireShape(shape);
  if (next == s.shape) {
    m.releaseShape(next);
    return;
  }
  if (s.inWorld) {
    // Cached collision algorithms belong to the old shape.
    m.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(), &m.dispatcher);
  }
  s.object->setCollisionShape(next->second.shape.get());
  m.releaseShape(s.shape);
  s.shape = next;
  if (s.kind == BodyKind::Dynamic) m.setDynamicMass(s);
  m.refreshAabb(s);
}

void PhysicsServer::setKind(PhysicsBody body, BodyKind kind) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  QF_ASSERT(s.kind != BodyKind::Static && kind != BodyKind::Static, "static bodies cannot change kind");
  if (s.kind == kind) return;
  m.settle();
  btRigidBody* rb = Impl::rigid(s);
  m.world.removeRigidBody(rb);
  s.kind = kind;
  m.configureKind(s);
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  m.world.addRigidBody(rb, kMovingGroup, kMovingMask);
  m.applyGravity(s);
}

BodyKind PhysicsServer::kind(PhysicsBody body) const {
  const Impl::Slot* s = impl_->get(body);
  QF_ASSERT(s, "stale or null physics body handle");
  return s->kind;
}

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
  const Impl::Slot* s = impl_->get(body);
  QF_ASSERT(s, "stale or null physics body handle");
  if (s->kind != BodyKind::Dynamic || s->object->getActivationState() == ISLAND_SLEEPING) return glm::vec3(0.0f);
  return toGlm(static_cast<const btRigidBody*>(s->object)->getLinearVelocity());
}

glm::vec3 PhysicsServer::angularVelocity(PhysicsBody body) const {
  const Impl::Slot* s = impl_->get(body);
  QF_ASSERT(s, "stale or null physics body handle");
  if (s->kind != BodyKind::Dynamic || s->object->getActivationState() == ISLAND_SLEEPING) return glm::vec3(0.0f);
  return toGlm(static_cast<const btRigidBody*>(s->object)->getAngularVelocity());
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
  const Impl::Slot* s = impl_->get(body);
  QF_ASSERT(s, "stale or null physics body handle");
  return s->kind == BodyKind::Dynamic && s->object->getActivationState() == ISLAND_SLEEPING;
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

void PhysicsServer::step(float dt) {
  QF_ASSERT(dt > 0.0f, "step length must be positive");
  impl_->flush();
  // maxSubSteps 0: exactly one internal step of dt (the engine already fixes dt).
  impl_->world.stepSimulation(dt, 0);
  impl_->pairsScanned = false;  // the step makes and drops pairs
}

void PhysicsServer::triggerPairs(std::vector<BodyPair>& out) const {
  out.clear();
  const Impl& m = *impl_;
  btCollisionDispatcher& dispatcher = const_cast<btCollisionDispatcher&>(m.dispatcher);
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
    auto ia = static_cast<std::uint32_t>(a->getUserIndex());
    auto ib = static_cast<std::uint32_t>(b->getUserIndex());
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
    std::uint32_t mask;
    Callback(const btVector3& f, const btVector3& t, std::uint32_t m) : ClosestRayResultCallback(f, t), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return ((mask >> o->getUserIndex2()) & 1u) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      if (containsPoint(r.m_collisionObject, m_rayFromWorld)) return m_closestHitFraction;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } cb(from, to, layerMask);
  m.world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  m.describeHit(cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, hit);
  return true;
}

namespace {

// What stops a swept body: solid static or kinematic bodies other than `self` and its family.
// Simulated bodies do not: the step pushes them out of a kinematic mover's way.
bool blocks(const btCollisionObject* self, const btCollisionObject* other) {
  if (other == self || isTrigger(other) || !other->isStaticOrKinematicObject()) return false;
  return self->getUserIndex3() == 0 || self->getUserIndex3() != other->getUserIndex3();
}

}  // namespace

bool PhysicsServer::sweep(PhysicsBody body, const glm::vec3& from, const glm::vec3& to, BodyHit& hit) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  if (from == to) return false;
  m.flush();
  const btQuaternion rotation = s.object->getWorldTransform().getRotation();
  const btTransform start(rotation, toBt(from)), end(rotation, toBt(to));

  struct Callback final : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    btVector3 motion;
    Callback(const btCollisionObject* s, const btVector3& f, const btVector3& t)
        : ClosestConvexResultCallback(f, t), self(s), motion(t - f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return blocks(self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Surfaces that the motion moves away from (or only grazes) do not stop it.
      if (n.dot(motion) >= 0.0f) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } cb(s.object, start.getOrigin(), end.getOrigin());
  m.world.convexSweepTest(static_cast<const btConvexShape*>(s.object->getCollisionShape()), start, end, cb, 0.0f);
  if (!cb.hasHit()) return false;
  m.describeHit(cb.m_hitCollisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, hit);
  return true;
}

glm::vec3 PhysicsServer::penetration(PhysicsBody body) {
  Impl& m = *impl_;
  Impl::Slot& s = m.must(body);
  m.flush();
  struct Callback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;
    explicit Callback(const btCollisionObject* o) : self(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return blocks(self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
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
  } cb(s.object);
  m.world.contactTest(s.object, cb);
  return toGlm(cb.push);
}

int PhysicsServer::restingTreeDepth() const { return restingTreeReport().depth; }

RestingTreeReport PhysicsServer::restingTreeReport() const {
  const btDbvt& tree = impl_->broadphase.m_sets[1];
  RestingTreeReport r;
  r.countedLeaves = tree.m_leaves;
  if (!tree.m_root) return r;
  r.linked = tree.m_root->parent == nullptr;
  auto contains = [](const btDbvtVolume& outer, const btDbvtVolume& inner) {
    for (int a = 0; a < 3; ++a) {
      if (!(outer.Mins()[a] <= inner.Mins()[a] && inner.Maxs()[a] <= outer.Maxs()[a])) return false;
    }
    return true;
  };
  std::vector<std::pair<const btDbvtNode*, int>> stack{{tree.m_root, 1}};
  while (!stack.empty()) {
    const auto [n, level] = stack.back();
    stack.pop_back();
    r.depth = std::max(r.depth, level);
    if (n->isleaf()) {
      ++r.leaves;
      continue;
    }
    const btDbvtNode* a = n->childs[0];
    const btDbvtNode* b = n->childs[1];
    r.linked = r.linked && a->parent == n && b->parent == n;
    r.contains = r.contains && contains(n->volume, a->volume) && contains(n->volume, b->volume);
    btDbvtVolume exact;
    Merge(a->volume, b->volume, exact);
    r.tight = r.tight && !NotEqual(exact, n->volume);
    stack.push_back({a, level + 1});
    stack.push_back({b, level + 1});
  }
  return r;
}

}  // namespace qf
