/*
 * Finds the farthest vertex from the origin once, then serves the cached distance; no vertices
 * gives 0.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace qf {

float Mesh::boundingRadius() const {
  if (!boundingRadius_) {
    float r = 0.0f;
    for (const MeshVertex& v : vertices) r = std::max(r, glm::length(v.position));
    boundingRadius_ = r;
  }
  return *boundingRadius_;
}

}  // namespace qf
