#include "engine/render/MeshLibrary.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Assert.h"

namespace qf {
namespace {

using glm::vec3;

std::uint16_t vertexIndex(const Mesh& m) {
  QF_ASSERT(m.vertices.size() < 65536, "primitive mesh too large for 16-bit indices");
  return static_cast<std::uint16_t>(m.vertices.size());
}

// A flat quad with normal n = u x v, centred at `centre`, half extents along u and v.
void addFace(Mesh& m, vec3 centre, vec3 u, vec3 v) {
  const vec3 n = glm::normalize(glm::cross(u, v));
  const std::uint16_t base = vertexIndex(m);
  m.vertices.push_back({centre - u - v, n});
  m.vertices.push_back({centre + u - v, n});
  m.vertices.push_back({centre + u + v, n});
  m.vertices.push_back({centre - u + v, n});
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

// A flat triangle of a convex shape around the origin, wound so that its normal points out.
void addOutwardTriangle(Mesh& m, vec3 a, vec3 b, vec3 c) {
  vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, a + b + c) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  n = glm::normalize(n);
  const std::uint16_t base = vertexIndex(m);
  m.vertices.push_back({a, n});
  m.vertices.push_back({b, n});
  m.vertices.push_back({c, n});
  for (int i : {0, 1, 2}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

// A ring of a surface of revolution around y: radius, height and the normal's radial and y parts.
struct Ring {
  float radius;
  float y;
  float normalRadial;
  float normalY;
};

// Smooth band of a surface of revolution through `rings`, bottom to top.
void addRevolution(Mesh& m, const std::vector<Ring>& rings, int segments) {
  const std::uint16_t base = vertexIndex(m);
  for (const Ring& r : rings) {
    for (int j = 0; j <= segments; ++j) {
      const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
      const float c = std::cos(a), s = std::sin(a);
      m.vertices.push_back({{r.radius * c, r.y, r.radius * s}, glm::normalize(vec3(r.normalRadial * c, r.normalY, r.normalRadial * s))});
    }
  }
  const int stride = segments + 1;
  for (int i = 0; i + 1 < static_cast<int>(rings.size()); ++i) {
    for (int j = 0; j < segments; ++j) {
      const int a = base + i * stride + j, b = a + 1, d = a + stride, c = d + 1;
      // "up" cross "around" points out of the surface, so (a, d, c) and (a, c, b) face outwards.
      for (int k : {a, d, c, a, c, b}) m.indices.push_back(static_cast<std::uint16_t>(k));
    }
  }
}

// A flat disc at height y facing +y (up) or -y.
void addDisc(Mesh& m, float radius, float y, bool up, int segments) {
  const vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  const std::uint16_t centre = vertexIndex(m);
  m.vertices.push_back({{0.0f, y, 0.0f}, n});
  for (int j = 0; j <= segments; ++j) {
    const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n});
  }
  for (int j = 0; j < segments; ++j) {
    const auto p = static_cast<std::uint16_t>(centre + 1 + j), q = static_cast<std::uint16_t>(centre + 2 + j);
    // Increasing angle turns from +x towards +z, which is clockwise seen from above.
    if (up) {
      m.indices.insert(m.indices.end(), {centre, q, p});
    } else {
      m.indices.insert(m.indices.end(), {centre, p, q});
    }
  }
}

// Rings of a hemisphere of radius r centred at height cy, from the equator down (lower) or up.
void addHemisphereRings(std::vector<Ring>& rings, float r, float cy, bool lower, int count) {
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    const float phi = lower ? -glm::half_pi<float>() * (1.0f - t) : glm::half_pi<float>() * t;
    rings.push_back({r * std::cos(phi), cy + r * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
}

}  // namespace

MeshLibrary& MeshLibrary::global() {
  static MeshLibrary library;
  return library;
}

MeshLibrary::MeshLibrary() {
  for (Mesh m : {makeCube(), makeCylinder(), makeSphere(), makeCapsule(), makeQuad(), makeDisc(), makeGem()})
    add(std::make_shared<const Mesh>(std::move(m)));
}

MeshPtr MeshLibrary::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void MeshLibrary::add(MeshPtr mesh) {
  QF_ASSERT(mesh != nullptr && !mesh->name.empty(), "a library mesh needs a name");
  byName_[mesh->name] = std::move(mesh);
}

std::vector<std::string> MeshLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [name, m] : byName_) out.push_back(name);
  return out;
}

Mesh MeshLibrary::makeCube() {
  Mesh m;
  m.name = "cube";
  const vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
  addFace(m, x, y, z);
  addFace(m, -x, z, y);
  addFace(m, y, z, x);
  addFace(m, -y, x, z);
  addFace(m, z, x, y);
  addFace(m, -z, y, x);
  return m;
}

Mesh MeshLibrary::makeCylinder(int segments) {
  Mesh m;
  m.name = "cylinder";
  addRevolution(m, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, segments);
  addDisc(m, 0.5f, 1.0f, true, segments);
  addDisc(m, 0.5f, -1.0f, false, segments);
  return m;
}

Mesh MeshLibrary::makeSphere(int segments, int rings) {
  Mesh m;
  m.name = "sphere";
  std::vector<Ring> list;
  for (int i = 0; i <= rings; ++i) {
    const float phi = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    list.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  addRevolution(m, list, segments);
  return m;
}

Mesh MeshLibrary::makeCapsule(int segments, int ringsPerCap) {
  Mesh m;
  m.name = "capsule";
  std::vector<Ring> list;
  addHemisphereRings(list, 0.5f, -0.5f, true, ringsPerCap);
  addHemisphereRings(list, 0.5f, 0.5f, false, ringsPerCap);
  addRevolution(m, list, segments);
  return m;
}

Mesh MeshLibrary::makeQuad() {
  Mesh m;
  m.name = "quad";
  m.doubleSided = true;
  addFace(m, vec3(0.0f), vec3(0, 0.5f, 0), vec3(0.5f, 0, 0));  // normal -z
  return m;
}

Mesh MeshLibrary::makeDisc(int segments) {
  Mesh m;
  m.name = "disc";
  m.doubleSided = true;
  addDisc(m, 0.5f, 0.0f, true, segments);  // in the x-z plane, facing up
  return m;
}

Mesh MeshLibrary::makeGem(int facets) {
  Mesh m;
  m.name = "gem";
  // Table (flat top), crown (down to the widest ring, the girdle) and pavilion (down to a point).
  const float tableY = 0.3f, tableR = 0.28f, girdleY = 0.1f, girdleR = 0.5f, culetY = -0.5f;
  const float step = glm::two_pi<float>() / static_cast<float>(facets);
  auto ring = [&](float r, float y, float a) { return vec3(r * std::cos(a), y, r * std::sin(a)); };
  const vec3 tableCentre(0.0f, tableY, 0.0f), culet(0.0f, culetY, 0.0f);
  for (int j = 0; j < facets; ++j) {
    const float a0 = step * static_cast<float>(j), a1 = a0 + step, mid = a0 + 0.5f * step;
    const vec3 t0 = ring(tableR, tableY, a0), t1 = ring(tableR, tableY, a1);
    const vec3 g0 = ring(girdleR, girdleY, a0), gm = ring(girdleR, girdleY, mid), g1 = ring(girdleR, girdleY, a1);
    addOutwardTriangle(m, tableCentre, t0, t1);
    // Crown: a kite per facet, split at the girdle's midpoint so facets catch light differently.
    addOutwardTriangle(m, t0, g0, gm);
    addOutwardTriangle(m, t0, gm, t1);
    addOutwardTriangle(m, t1, gm, g1);
    // Pavilion.
    addOutwardTriangle(m, g0, gm, culet);
    addOutwardTriangle(m, gm, g1, culet);
  }
  return m;
}

}  // namespace qf
