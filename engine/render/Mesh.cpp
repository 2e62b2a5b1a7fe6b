#include "engine/render/Mesh.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace qf {

float Mesh::boundingRadius() const {
  float r = 0.0f;
  for (const MeshVertex& v : vertices) r = std::max(r, glm::length(v.position));
  return r;
}

}  // namespace qf
