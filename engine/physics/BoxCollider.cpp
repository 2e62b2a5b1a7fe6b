/*
 * Holds a box's local edge lengths and turns them into world half extents, reporting each size
 * change through settingsChanged().
 */
#include "engine/physics/BoxCollider.h"

#include <glm/common.hpp>

#include "engine/core/Assert.h"

namespace qf {
namespace {
// A collider scaled to nothing still needs a valid Bullet shape.
constexpr float kMinExtent = 1e-4f;
}  // namespace

void BoxCollider::setSize(const glm::vec3& size) {
  QF_ASSERT(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f, "box size must be positive");
  size_ = size;
  settingsChanged();
}

ShapeDesc BoxCollider::worldShape(const glm::vec3& scale) const {
  // The absolute value keeps mirrored scales valid: an edge of 2 at scale -3 gives a half extent
  // of 3.
  return {.kind = ShapeKind::Box, .halfExtents = glm::max(glm::abs(size_ * scale) * 0.5f, glm::vec3(kMinExtent))};
}

void BoxCollider::describe(SchemaBuilder<BoxCollider>& s) {
  s.field("center", &BoxCollider::center_).field("size", &BoxCollider::size_).field("isTrigger", &BoxCollider::isTrigger_);
}

}  // namespace qf
