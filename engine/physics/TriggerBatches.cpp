/*
 * Groups trigger bodies into batches, each standing in the Bullet world as one static box, so a
 * mover is tested against a few boxes before single triggers. add() splits its members by position
 * and make() builds a batch from each group. leave() only marks a body as gone; compact() then
 * drops the entries, so it has to run before the next overlapping() call.
 */
#include "engine/physics/TriggerBatches.h"

#include <algorithm>


#include "engine/physics/BulletBody.h"
#include "engine/physics/PairFilter.h"
#include "engine/physics/ShapeOverlap.h"

namespace qf {

TriggerBatches::TriggerBatches(btCollisionWorld& world) : world_(world) {}

TriggerBatches::~TriggerBatches() {
  // The world holds plain pointers to the batch objects, so they are taken out before they are
  // freed; the world must outlive this object.
  for (auto& b : batches_) {
    if (b) world_.removeCollisionObject(b->object.get());
  }
}

void TriggerBatches::add(std::vector<Member>& members) {
  if (!members.empty()) addInHalves(members);
}

// Halves the group at the median of its widest axis until each part fits a batch. The split is by
// count, so it ends even when all origins coincide. The caller's vector is reordered and cut down
// on the way. All members must share one layer, since make() reads it from the first.
void TriggerBatches::addInHalves(std::vector<Member>& members) {
  if (members.size() <= kBatchSize) {
    make(members);
    return;
  }
  const auto origin = [](const Member& m) { return m.object->getWorldTransform().getOrigin(); };
  btVector3 mn = origin(members.front()), mx = mn;
  for (const Member& m : members) {
    mn.setMin(origin(m));
    mx.setMax(origin(m));
  }
  const int axis = (mx - mn).maxAxis();
  const auto mid = members.begin() + static_cast<std::ptrdiff_t>(members.size() / 2);
  std::nth_element(members.begin(), mid, members.end(), [&](const Member& a, const Member& b) {
    const btScalar pa = origin(a)[axis];
    const btScalar pb = origin(b)[axis];
    // Equal positions are ordered by body number, which makes the split independent of the input
    // order.
    return pa < pb || (pa == pb && a.body < b.body);
  });
  std::vector<Member> high(mid, members.end());
  members.erase(mid, members.end());
  addInHalves(members);
  addInHalves(high);
}

void TriggerBatches::make(const std::vector<Member>& members) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(batches_.size());
    batches_.emplace_back();
  }
  auto b = std::make_unique<Batch>();
  b->index = index;
  b->sorted.reserve(members.size());
  for (const Member& m : members) {
    // places_ maps a body number to its batch index, with -1 for none.
    if (m.body >= places_.size()) places_.resize(m.body + 1, -1);
    places_[m.body] = static_cast<std::int32_t>(index);
    btVector3 mn, mx;
    m.object->getCollisionShape()->getAabb(m.object->getWorldTransform(), mn, mx);
    b->sorted.push_back({mn, mx, m});
  }
  b->live = members.size();
  b->shape = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
  b->object = std::make_unique<btCollisionObject>();
  b->object->setCollisionShape(b->shape.get());
  fitBox(*b);
  // Needs the bounds that fitBox() has just set.
  b->axis = (b->mx - b->mn).maxAxis();
  for (const Entry& e : b->sorted) b->longest = std::max(b->longest, e.mx[b->axis] - e.mn[b->axis]);
  std::sort(b->sorted.begin(), b->sorted.end(), [axis = b->axis](const Entry& x, const Entry& y) { return x.mn[axis] < y.mn[axis]; });
  b->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  b->object->setActivationState(ISLAND_SLEEPING);
  // Batch 0 gets -1 and batch 3 gets -4, so batch numbers are always negative.
  b->object->setUserIndex(-1 - static_cast<int>(index));
  b->object->setUserIndex2(layerOf(*members.front().object));  // one layer a batch
  b->object->setUserIndex3(0);
  // A mask of nothing: the pair filter turns down every pair with a batch.
  world_.addCollisionObject(b->object.get(), btBroadphaseProxy::StaticFilter, 0);
  batches_[index] = std::move(b);
}

// Needs at least one entry. Bounds from 1 to 4 on an axis give half extent 1.5 and centre 2.5.
void TriggerBatches::fitBox(Batch& b) {
  b.mn = b.sorted.front().mn;
  b.mx = b.sorted.front().mx;
  for (const Entry& e : b.sorted) {
    b.mn.setMin(e.mn);
    b.mx.setMax(e.mx);
  }
  // No margin, and the half extents set as they are, so that the box Bullet reads back from the
  // shape at the object's pose is the centre plus and minus the half extents, with no margin
  // taken off and added back in rounding.
  b.shape->setMargin(0);
  b.shape->setImplicitShapeDimensions(btScalar(0.5) * (b.mx - b.mn));
  b.object->getWorldTransform().setIdentity();
  b.object->getWorldTransform().setOrigin(btScalar(0.5) * (b.mx + b.mn));
}

// The body must be in a batch, as its place is used as an index unchecked.
void TriggerBatches::leave(std::uint32_t body) {
  const std::int32_t index = places_[body];
  Batch& b = *batches_[static_cast<std::size_t>(index)];
  --b.live;
  if (!b.dirty) dirty_.push_back(static_cast<std::uint32_t>(index));
  b.dirty = true;
  places_[body] = -1;
}

void TriggerBatches::compact() {
  for (std::uint32_t index : dirty_) {
    Batch& b = *batches_[index];
    b.dirty = false;
    if (b.live == 0) {
      world_.removeCollisionObject(b.object.get());
      batches_[index].reset();
      free_.push_back(index);
      continue;
    }
    // A body added again since leaving is in another batch, because this index is not reused until
    // it is freed here; its old entry therefore still goes. Erasing keeps the sort order, and the
    // old longest remains a valid upper bound.
    std::erase_if(b.sorted, [&](const Entry& e) { return places_[e.member.body] != static_cast<std::int32_t>(index); });
    fitBox(b);
    // The broadphase keeps its own copy of the box, so the refitted one must be sent to it.
    world_.updateSingleAabb(b.object.get());
  }
  dirty_.clear();
}

void TriggerBatches::overlapping(btCollisionObject& mover, const PairFilter& layers, std::vector<std::uint32_t>& out) {
  btVector3 mn, mx;
  mover.getCollisionShape()->getAabb(mover.getWorldTransform(), mn, mx);
  for (const auto& b : batches_) {
    // Freed slots are null. One layer check settles the whole batch. Hits are appended to out,
    // which is not cleared.
    if (!b || !layers.meet(mover, *b->object)) continue;
    forEachInBox(*b, mn, mx, [&](const Entry& e) {
      if (shapesOverlap(world_, mover, *e.member.object)) out.push_back(e.member.body);
    });
  }
}

}  // namespace qf
