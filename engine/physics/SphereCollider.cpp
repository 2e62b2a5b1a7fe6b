/*
 * Describes a sphere to the physics code, keeping it a sphere under uneven scale.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace qf {

void SphereCollider::setRadius(float radius) {
  QF_ASSERT(radius > 0.0f, "sphere radius must be positive");
  radius_ = radius;
  settingsChanged();
}

ShapeDesc SphereCollider::worldShape(const glm::vec3& scale) const {
  // Radius 0.5 under scale (1, -3, 2) gives 1.5. The floor of 1e-4 keeps the radius positive when
  // the scale is zero.
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  return {.kind = ShapeKind::Sphere, .radius = std::max(std::fabs(radius_) * s, 1e-4f)};
}

void SphereCollider::describe(SchemaBuilder<SphereCollider>& s) {
  s.field("center", &SphereCollider::center_).field("radius", &SphereCollider::radius_).field("isTrigger", &SphereCollider::isTrigger_);
}

}  // namespace qf
