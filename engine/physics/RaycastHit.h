#pragma once
// The nearest hit of a ray cast (transient: read it, do not keep it).

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace qf {

struct RaycastHit {
  /// World point where the ray meets the surface.
  glm::vec3 point{0.0f};
  /// Unit surface normal at the point, pointing out of the hit collider.
  glm::vec3 normal{0.0f};
  /// Distance from the ray origin to the point, world units.
  float distance = 0.0f;
  /// The collider hit and its object (null once they are gone).
  Ref<Collider> collider;
  Ref<GameObject> gameObject;
};

}  // namespace qf
