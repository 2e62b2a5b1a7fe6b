#pragma once
// CameraFollow: keeps its object (the camera) 35 units above its target and `zOffset` along z
// from it. The camera never moves sideways and never turns: its x and rotation stay as placed.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Transform;
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class CameraFollow : public qf::Behaviour {
 public:
  /// What the camera follows: the runner, then the painter assembly from the throw on.
  qf::Ref<qf::GameObject> target;
  /// Distance along z from the target to the camera (negative: behind it).
  float zOffset = -24.0f;

  void lateUpdate() override;

  static void describe(qf::SchemaBuilder<CameraFollow>& s);
};
