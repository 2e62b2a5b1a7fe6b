#pragma once
// SphereCollider: a sphere in the object's frame.

#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"

namespace qf {

class SphereCollider final : public Collider {
 public:
  /// Radius in local units, scaled by the largest axis of the object's scale; must be > 0.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);

  /// The sphere in world units for an object of world scale `scale`.
  [[nodiscard]] ShapeDesc worldShape(const glm::vec3& scale) const override;

  /// Scene-file fields: center, radius, isTrigger.
  static void describe(SchemaBuilder<SphereCollider>& s);

 private:
  float radius_ = 0.5f;
};

}  // namespace qf
