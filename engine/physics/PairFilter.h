#pragma once
// PairFilter: which two bodies Bullet pairs, asked about every pair of overlapping boxes found in
// a step (so it stays a few comparisons). It owns the table of layers that meet. Two bodies pair
// when their broadphase group and mask accept each other, their layers meet, they are not of one
// family (a rigid body's extra colliders, a character's child boxes), and at least one of them
// is a trigger or simulated: two solid bodies that the simulation does not move would push
// nothing (a character or kinematic body resting on the ground, wall blocks waiting in line),
// and nobody hears contacts other than a trigger's. A body that changes kind rejoins the world
// and is asked anew. Internal to the physics server; this header includes Bullet.

#include <array>
#include <cstdint>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

class btCollisionObject;

namespace qf {

class PairFilter final : public btOverlapFilterCallback {
 public:
  /// Every layer meets every layer.
  PairFilter();

  /// The layers (bit n = layer n) that `layer` meets, and the same the other way round, so the
  /// relation stays symmetric. False when that was the table already.
  bool setLayerCollisions(int layer, std::uint32_t layers);
  [[nodiscard]] bool meet(int a, int b) const { return ((layers_[static_cast<std::size_t>(a)] >> b) & 1u) != 0; }
  [[nodiscard]] bool meet(const btCollisionObject& a, const btCollisionObject& b) const;

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  /// Drops the cached pairs this filter no longer accepts (layers parted). Pairs it accepts again
  /// are found at the next step: Bullet asks again about overlapping boxes at every step.
  void dropRejectedPairs(btOverlappingPairCache& pairs, btDispatcher& dispatcher) const;

 private:
  // Bit m of row n: layers n and m meet.
  std::array<std::uint32_t, 32> layers_;
};

}  // namespace qf
