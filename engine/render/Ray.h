#pragma once
// A half-line in world space.

#include <glm/vec3.hpp>

namespace qf {

struct Ray {
  /// Start point, world units.
  glm::vec3 origin{0.0f};
  /// Unit direction.
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  /// The point `distance` world units along the ray.
  [[nodiscard]] glm::vec3 at(float distance) const { return origin + direction * distance; }
};

}  // namespace qf
