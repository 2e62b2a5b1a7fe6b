/*
 * Builds Bullet shapes on demand and counts their users, so equal descriptions share one object.
 * acquire() turns the description into a key and makes a shape only for a new key; each acquire()
 * needs one release(). As the shape is shared, changing it for one body would change it for all
 * its users.
 */
#include "engine/physics/ShapeCache.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace qf {
namespace {

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// The leading number keeps the kinds apart, and fields a kind does not use are fixed at zero so
// they cannot split equal shapes. Sizes are compared exactly.
ShapeCache::Key keyOf(const ShapeDesc& s) {
  switch (s.kind) {
    case ShapeKind::Box: return {0, s.halfExtents.x, s.halfExtents.y, s.halfExtents.z, 0.0f, 0.0f, 0};
    case ShapeKind::Sphere: return {1, 0.0f, 0.0f, 0.0f, s.radius, 0.0f, 0};
    case ShapeKind::Capsule: return {2, 0.0f, 0.0f, 0.0f, s.radius, s.height, s.axis};
  }
  return {};
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      QF_ASSERT(s.halfExtents.x > 0.0f && s.halfExtents.y > 0.0f && s.halfExtents.z > 0.0f, "box size must be positive");
      auto box = std::make_unique<btBoxShape>(toBt(s.halfExtents));
      // Bullet keeps the margin inside the box; thin boxes need a thinner one.
      const float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
      // With a smallest half extent of 0.05 the margin is capped at 0.025.
      if (box->getMargin() > 0.5f * smallest) box->setMargin(0.5f * smallest);
      return box;
    }
    case ShapeKind::Sphere:
      QF_ASSERT(s.radius > 0.0f, "sphere radius must be positive");
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule: {
      QF_ASSERT(s.radius > 0.0f, "capsule radius must be positive");
      QF_ASSERT(s.axis >= 0 && s.axis <= 2, "capsule axis must be 0, 1 or 2");
      // Height includes both caps: height 2 and radius 0.5 leave a cylinder of 1, while height 1
      // leaves 0 and becomes a sphere.
      const float cylinder = s.height - 2.0f * s.radius;
      if (cylinder <= 0.0f) return std::make_unique<btSphereShape>(s.radius);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
      return std::make_unique<btCapsuleShape>(s.radius, cylinder);
    }
  }
  return nullptr;
}

}  // namespace

ShapeCache::Handle ShapeCache::acquire(const ShapeDesc& desc) {
  auto [it, inserted] = shapes_.try_emplace(keyOf(desc));
  if (inserted) it->second.shape = makeShape(desc);
  ++it->second.refs;
  return it;
}

void ShapeCache::release(Handle handle) {
  if (--handle->second.refs == 0) shapes_.erase(handle);
}

}  // namespace qf
