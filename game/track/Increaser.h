#pragma once
// Increaser: the size gate on a tile (the tile's `Increaser` child). A grow gate (isIncrease)
// adds ink when the painter runs through it; a shrink gate takes 40 ink and explodes when the
// player's box collider runs into it. Each gate acts once. Gates the painter has left more than
// 17.5 units behind are destroyed, in edit mode too, by the sweeper of the tiles' container
// (TrackSweeper.h); in play a gate goes with its tile in the same frame.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class Increaser : public qf::Behaviour {
 public:
  /// How far (world units along z) the painter must be past a gate before it goes.
  static constexpr float kRemoveDistance = 17.5f;
  /// Ink a shrink gate takes.
  static constexpr float kShrinkInk = 40.0f;
  /// Scale of a shrink gate's explosion.
  static constexpr float kExplosionScale = 2.5f;

  /// True: grow gate (reacts to the painter); false: shrink gate (reacts to "PlayerGreenBox").
  bool isIncrease = true;
  /// The gate's own object, set before its first frame; nothing reads it.
  qf::Ref<qf::GameObject> obj;

  /// Sets `obj` and joins the sweeper: removal once the painter is more than 17.5 units past the
  /// gate.
  void start() override;
  /// Grow or shrink, once.
  void onTriggerEnter(qf::Collider& other) override;

  /// True once used.
  [[nodiscard]] bool used() const { return isValid; }

  /// Fields for scene files, copies and dumps.
  static void describe(qf::SchemaBuilder<Increaser>& s);

 private:
  bool isValid = false;
};
