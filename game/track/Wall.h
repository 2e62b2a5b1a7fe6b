#pragma once
// Wall: a breakable wall of separate blocks standing in the runner's way. The first touch by the
// player or the painter colours every block with the painter's current colour and hands the
// blocks to the physics simulation (kinematic off, gravity on), so the wall collapses under
// gravity and the runner pushes through. The wall adds no force, draws no random numbers and has
// no per-frame work.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class Wall : public qf::Behaviour {
 public:
  /// The blocks, in release order; each carries a Rigidbody (kinematic, without gravity, as the
  /// template sets it) and a mesh renderer on itself or a child.
  std::vector<qf::Ref<qf::GameObject>> blocsObj;
  /// The wall has burst.
  bool isExplose = false;

  /// The burst, once, on the player or the painter.
  void onTriggerEnter(qf::Collider& other) override;
  /// Releases the blocks again if the wall has already burst (no recolouring); else nothing.
  void ExploseWall();

  /// Fields and operations for scene files, copies and animation events.
  static void describe(qf::SchemaBuilder<Wall>& s);

 private:
  void release() const;
};
