#pragma once
// The physics layers of the designer's scene and which of them meet (scene and template files
// give objects the same numbers as "layer").
//
// The track's 1,500 tiles and their diamonds react to the painter's roller alone, and its gates
// to the roller and the player's box. Keeping every other moving collider (the runner's capsule,
// the painter's body, wall blocks) out of their pair search spares the physics step its largest
// cost: those colliders overlap several tiles at every step, and each overlap meant a contact
// computed for a callback that does nothing.

#include <cstdint>

namespace qf {
class PhysicsWorld;
}  // namespace qf

namespace Layers {

/// Everything not named below: meets every layer.
inline constexpr int Default = 0;
/// Tiles and their diamonds: meet the painter's roller only.
inline constexpr int Track = 8;
/// Size gates: meet the roller and the player's box.
inline constexpr int Gates = 9;
/// The painter's roller (tag "Painter").
inline constexpr int Painter = 10;
/// The player's box collider (tag "PlayerGreenBox").
inline constexpr int PlayerBox = 11;

/// Tells the physics world which layers meet (the game's start, beside gravity).
void applyCollisions(qf::PhysicsWorld& physics);

}  // namespace Layers
