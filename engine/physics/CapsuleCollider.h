#pragma once
// CapsuleCollider: a capsule along one local axis.

#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"

namespace qf {

class CapsuleCollider final : public Collider {
 public:
  /// Radius in local units, scaled by the larger of the two axes across the capsule; > 0.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);
  /// Full height including both caps, local units along the axis (below 2 × radius it is a
  /// sphere).
  [[nodiscard]] float height() const { return height_; }
  void setHeight(float height);
  /// Axis of the capsule: 0 x, 1 y, 2 z (other values are clamped).
  [[nodiscard]] int direction() const { return direction_; }
  void setDirection(int axis);

  /// The capsule in world units for an object of world scale `scale`.
  [[nodiscard]] ShapeDesc worldShape(const glm::vec3& scale) const override;

  /// Scene-file fields: center, radius, height, direction, isTrigger.
  static void describe(SchemaBuilder<CapsuleCollider>& s);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace qf
