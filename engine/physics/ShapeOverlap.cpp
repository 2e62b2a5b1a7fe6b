#include "engine/physics/ShapeOverlap.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace qf {
namespace {

// Boxes of half extents `ea` and `eb` at poses `ta` and `tb` overlap unless one of the fifteen
// candidate axes (three faces of each, nine edge-edge crosses) separates them. Everything is
// written in the frame of box a: r[i][j] = a's axis i · b's axis j.
bool boxesOverlap(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb) {
  const btMatrix3x3 r = ta.getBasis().transposeTimes(tb.getBasis());
  const btVector3 t = ta.getBasis().transpose() * (tb.getOrigin() - ta.getOrigin());
  btScalar ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ar[i][j] = std::fabs(r[i][j]);

  for (int i = 0; i < 3; ++i) {
    const btScalar rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
    if (std::fabs(t[i]) >= ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
    const btScalar d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(d) >= ra + eb[j]) return false;
  }
  // Parallel edges make a cross axis vanish (both sides near zero); a little slack keeps such an
  // axis from separating anything, the face axes above having settled those cases.
  constexpr btScalar kSlack = 1e-6f;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      const btScalar rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) >= ra + rb + kSlack) return false;
    }
  }
  return true;
}

struct AnyPenetration final : btCollisionWorld::ContactResultCallback {
  bool found = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                           int) override {
    found = found || cp.getDistance() < 0;
    return 0;
  }
};

}  // namespace

bool shapesOverlap(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b) {
  const btCollisionShape* sa = a.getCollisionShape();
  const btCollisionShape* sb = b.getCollisionShape();
  if (sa->getShapeType() == BOX_SHAPE_PROXYTYPE && sb->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    return boxesOverlap(static_cast<const btBoxShape*>(sa)->getHalfExtentsWithMargin(), a.getWorldTransform(),
                        static_cast<const btBoxShape*>(sb)->getHalfExtentsWithMargin(), b.getWorldTransform());
  }
  AnyPenetration result;
  world.contactPairTest(&a, &b, result);
  return result.found;
}

}  // namespace qf
