#pragma once
// BoxCast: rays and swept spheres or upright capsules against a box, answered exactly by slab
// tests. Boxes are what a character walks on and slides along, and Bullet's general casts reach
// them by iteration (a GJK time of impact per box for a sweep, a subsimplex cast for a ray), at
// many times the cost. A swept shape that reaches a box at an edge or a corner, or starts in its
// reach, is left to Bullet: the answer says so. Internal to the physics server; this header
// includes Bullet and is never included by a public header.

#include <btBulletCollisionCommon.h>

namespace qf {

/// Where a cast met a box, in world units: fraction of the cast (0..1), unit normal out of the box,
/// and the point of contact on the box.
struct BoxHit {
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
};

/// The segment `from`..`to` against the box of half sizes `halfExtents` at `box`: true, with its
/// first point on the box, when it enters the box. A segment starting inside or on the box does
/// not hit it (a ray cast from a body's centre ignores that body).
bool rayBox(const btTransform& box, const btVector3& halfExtents, const btVector3& from, const btVector3& to, BoxHit& hit);

/// A rounded shape cast at a box: a sphere (`halfLength` 0) or a capsule of `radius` whose
/// segment runs `halfLength` either way of the centre along unit `axis`.
struct RoundedShape {
  btScalar radius = 0;
  btScalar halfLength = 0;
  btVector3 axis{0, 1, 0};
};

enum class SweepAnswer {
  Miss,       ///< the shape passes the box by
  Hit,        ///< it meets a face of the box first, as `hit` says
  Undecided,  ///< an edge, a corner, a capsule askew to the box or a start within reach: ask Bullet
};

/// The shape's centre moving from `from` to `to` against the box of half sizes `halfExtents` at
/// `box`.
SweepAnswer sweepBox(const RoundedShape& shape, const btVector3& from, const btVector3& to, const btTransform& box,
                     const btVector3& halfExtents, BoxHit& hit);

}  // namespace qf
