/*
 * Describes a capsule along one local axis in world units; the setters store a value and report it
 * through settingsChanged().
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace qf {

void CapsuleCollider::setRadius(float radius) {
  QF_ASSERT(radius > 0.0f, "capsule radius must be positive");
  radius_ = radius;
  settingsChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  settingsChanged();
}

void CapsuleCollider::setDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  settingsChanged();
}

ShapeDesc CapsuleCollider::worldShape(const glm::vec3& scale) const {
  // Clamped again because describe() registers direction_ itself, not setDirection().
  const int axis = std::clamp(direction_, 0, 2);
  const glm::vec3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
  // The modulo picks the two axes other than the capsule's: for axis 1 they are 2 and 0. Scale (2,
  // 3, -4) with radius 0.5 and height 2 gives radius 2 and height 6.
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  return {.kind = ShapeKind::Capsule,
          .radius = std::max(std::fabs(radius_) * across, 1e-4f),
          .height = height_ * s[axis],
          .axis = axis};
}

void CapsuleCollider::describe(SchemaBuilder<CapsuleCollider>& s) {
  s.field("center", &CapsuleCollider::center_)
      .field("radius", &CapsuleCollider::radius_)
      .field("height", &CapsuleCollider::height_)
      .field("direction", &CapsuleCollider::direction_)
      .field("isTrigger", &CapsuleCollider::isTrigger_);
}

}  // namespace qf
