#pragma once
// Mesh: triangle geometry in model space, immutable once built and shared by every renderer that
// draws it (std::shared_ptr<const Mesh>). The renderer uploads each mesh to the GPU once, on
// first use.
//
// Conventions: metres, +y up, +z forward; triangles are wound counter-clockwise around their
// outward normal ((b - a) x (c - a) points out of the surface).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Schema.h"

namespace qf {

/// One vertex: position and unit normal, model space.
struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

class Mesh {
 public:
  /// Name used in scene files and dumps ("cube").
  std::string name;
  std::vector<MeshVertex> vertices;
  /// Three indices per triangle (16-bit: primitives stay small).
  std::vector<std::uint16_t> indices;
  /// Drawn from both sides (flat shapes such as the quad); closed shapes cull their back faces.
  bool doubleSided = false;

  /// Radius of the sphere around the origin that holds every vertex (for culling and sorting).
  /// Measured at the first call and kept, like the GPU upload: the mesh is built by then.
  [[nodiscard]] float boundingRadius() const;
  /// Number of triangles.
  [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }

 private:
  mutable std::optional<float> boundingRadius_;  // every frame's draw list asks, per renderer
};

/// A mesh slot in a component field (null: nothing to draw).
using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace qf

/// Scene files name meshes "mesh:<name>" (looked up in the MeshLibrary).
template <>
struct qf::ResourceTraits<qf::MeshPtr> {
  static constexpr std::string_view kind = "mesh";
};
