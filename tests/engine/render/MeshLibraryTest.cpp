// Procedural primitives: well-formed, outward-facing, the documented sizes.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/MeshLibrary.h"

namespace qf {
namespace {

// `closed` marks solids with an inside and an outside. The flat shapes have no inside, so the test
// skips the outward check for them and expects them to be double-sided.
struct Extent {
  const char* name;
  glm::vec3 size;  // bounding box size
  bool closed;
};

glm::vec3 boxSize(const Mesh& m, glm::vec3& centre) {
  // The bounds start inside out, so the first vertex replaces both. A mesh without vertices would
  // come back with a large negative size.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  centre = (lo + hi) * 0.5f;
  return hi - lo;
}

TEST(MeshLibraryTest, PrimitivesAreWellFormedAndFaceOutwards) {
  const Extent cases[] = {
      {"cube", {1, 1, 1}, true},     {"cylinder", {1, 2, 1}, true}, {"sphere", {1, 1, 1}, true},
      {"capsule", {1, 2, 1}, true},  {"quad", {1, 1, 0}, false},    {"gem", {1, 0.8f, 1}, true},
      {"disc", {1, 0, 1}, false},
  };
  for (const Extent& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPtr m = MeshLibrary::global().find(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, c.name);
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_GT(m->triangleCount(), 0u);
    glm::vec3 centre;
    const glm::vec3 size = boxSize(*m, centre);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 0.02f) << "axis " << k;
    EXPECT_EQ(m->doubleSided, !c.closed);
    for (const MeshVertex& v : m->vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    int inward = 0, disagreeing = 0;
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
      // Indices are checked before the next line uses them to read vertices.
      for (int k = 0; k < 3; ++k) ASSERT_LT(m->indices[t + k], m->vertices.size());
      const MeshVertex &a = m->vertices[m->indices[t]], &b = m->vertices[m->indices[t + 1]], &d = m->vertices[m->indices[t + 2]];
      // The cross product's direction follows the winding and its length is twice the triangle's
      // area, so a near-zero length means there is no direction to test.
      const glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(n) < 1e-7f) continue;  // the poles of a sphere have degenerate slivers
      // Every primitive is convex: a face seen from outside winds counter-clockwise around its
      // outward normal, and its vertex normals point the same way.
      if (c.closed && glm::dot(n, (a.position + b.position + d.position) / 3.0f - centre) <= 0.0f) ++inward;
      // The sum of the three vertex normals stands in for their average; only the sign of the dot
      // product counts.
      if (glm::dot(n, a.normal + b.normal + d.normal) <= 0.0f) ++disagreeing;
    }
    EXPECT_EQ(inward, 0) << "triangles wound inwards";
    EXPECT_EQ(disagreeing, 0) << "triangles whose winding disagrees with their normals";
  }
  EXPECT_EQ(MeshLibrary::global().find("teapot"), nullptr);
}

TEST(MeshLibraryTest, QuadFacesACameraLookingAlongZ) {
  MeshPtr quad = MeshLibrary::global().find("quad");
  for (const MeshVertex& v : quad->vertices) {
    EXPECT_EQ(v.position.z, 0.0f);
    // A camera looking along +Z sees faces whose normals point back at it, towards -Z.
    EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
  }
}

}  // namespace
}  // namespace qf
