/*
 * Limits which layers the track and gates meet, using bit masks.
 */
#include "game/common/Layers.h"

#include "engine/physics/PhysicsWorld.h"

namespace Layers {

namespace {
constexpr std::uint32_t bit(int layer) { return 1u << layer; }
}  // namespace

void applyCollisions(qf::PhysicsWorld& physics) {
  physics.setLayerCollisions(Track, bit(Painter));
  // Bits 10 and 11: 1024 + 2048 = 3072.
  physics.setLayerCollisions(Gates, bit(Painter) | bit(PlayerBox));
}

}  // namespace Layers
