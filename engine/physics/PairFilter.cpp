/*
 * Answers whether two bodies may pair, from a symmetric bit table of layers and each body's own
 * filters. Bullet's broadphase asks this for overlapping boxes. After a table change,
 * dropRejectedPairs puts the cached pairs through the same test.
 */
#include "engine/physics/PairFilter.h"

#include "engine/physics/BulletBody.h"

namespace qf {

PairFilter::PairFilter() { layers_.fill(0xFFFFFFFFu); }

bool PairFilter::setLayerCollisions(int layer, std::uint32_t layers) {
  const auto row = static_cast<std::size_t>(layer);
  // The table is symmetric, so an equal row means the matching column is equal too.
  if (layers_[row] == layers) return false;
  const std::uint32_t back = 1u << row;
  for (std::size_t other = 0; other < layers_.size(); ++other) {
    const bool meets = ((layers >> other) & 1u) != 0;
    // With layer 2 and layers 0b0001, back is 4: row 0 gains that bit, every other row loses it.
    layers_[other] = meets ? (layers_[other] | back) : (layers_[other] & ~back);
  }
  layers_[row] = layers;
  return true;
}

bool PairFilter::meet(const btCollisionObject& a, const btCollisionObject& b) const { return meet(layerOf(a), layerOf(b)); }

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
  if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
  const auto& a = *static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto& b = *static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!meet(a, b)) return false;
  if (a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject() && !isTrigger(a) && !isTrigger(b)) return false;
  // Family 0 means none, so two such bodies still pair.
  return familyOf(a) == 0 || familyOf(a) != familyOf(b);
}

void PairFilter::dropRejectedPairs(btOverlappingPairCache& pairs, btDispatcher& dispatcher) const {
  struct Drop final : btOverlapCallback {
    const PairFilter& filter;
    explicit Drop(const PairFilter& f) : filter(f) {}
    // Returning true makes Bullet remove the pair from the cache.
    bool processOverlap(btBroadphasePair& pair) override { return !filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1); }
  } drop(*this);
  pairs.processAllOverlappingPairs(&drop, &dispatcher);
}

}  // namespace qf
