#include "engine/physics/BoxCast.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qf {
namespace {

// A capsule whose segment leans off a box axis by less than this (world units at its tips) is
// taken as lying along it: a tenth of a millimetre, finer than Bullet's own casts resolve.
constexpr btScalar kAlignedWithin = 1e-4f;

// Where the segment start + t * delta (t in 0..1) runs through the box |x[i]| <= half[i]: from
// `enter` to `exit`, entering through a face across `axis` (-1: inside from the start on).
struct Span {
  btScalar enter = -BT_LARGE_FLOAT;
  btScalar exit = BT_LARGE_FLOAT;
  int axis = -1;
};

bool slabs(const btVector3& start, const btVector3& delta, const btVector3& half, Span& span) {
  for (int i = 0; i < 3; ++i) {
    if (delta[i] == 0) {
      if (std::fabs(start[i]) > half[i]) return false;
      continue;
    }
    btScalar in = (-half[i] - start[i]) / delta[i];
    btScalar out = (half[i] - start[i]) / delta[i];
    if (in > out) std::swap(in, out);
    if (in > span.enter) {
      span.enter = in;
      span.axis = i;
    }
    span.exit = std::min(span.exit, out);
  }
  return span.enter <= span.exit && span.enter <= 1 && span.exit >= 0;
}

// The face normal (box frame) of the face across `axis` that a motion along `delta` enters by.
btVector3 entryNormal(const btVector3& delta, int axis) {
  btVector3 n(0, 0, 0);
  n[axis] = delta[axis] > 0 ? -1 : 1;
  return n;
}

}  // namespace

bool rayBox(const btTransform& box, const btVector3& halfExtents, const btVector3& from, const btVector3& to, BoxHit& hit) {
  const btVector3 start = box.invXform(from);
  const btVector3 delta = box.invXform(to) - start;
  Span span;
  // Entering at or before the start: the ray starts inside or on the box.
  if (!slabs(start, delta, halfExtents, span) || span.enter <= 0) return false;
  hit.fraction = span.enter;
  hit.normal = box.getBasis() * entryNormal(delta, span.axis);
  hit.point = from.lerp(to, span.enter);
  return true;
}

SweepAnswer sweepBox(const RoundedShape& shape, const btVector3& from, const btVector3& to, const btTransform& box,
                     const btVector3& halfExtents, BoxHit& hit) {
  const btVector3 start = box.invXform(from);
  const btVector3 delta = box.invXform(to) - start;
  // Where the centre may go while the segment stays clear of the box: the box grown by the
  // segment (a box again only when the segment lies along one of its axes), then by the radius.
  const btVector3 axis = box.getBasis().transpose() * shape.axis;
  btVector3 along(0, 0, 0);  // the segment's half length along each box axis
  if (shape.halfLength > 0) {
    const int k = axis.absolute().maxAxis();
    btVector3 across = axis;
    across[k] = 0;
    if (shape.halfLength * across.length() > kAlignedWithin) return SweepAnswer::Undecided;
    along[k] = shape.halfLength;
  }
  const btVector3 reach = halfExtents + along;
  Span span;
  if (!slabs(start, delta, reach + btVector3(shape.radius, shape.radius, shape.radius), span)) return SweepAnswer::Miss;
  if (span.enter < 0) return SweepAnswer::Undecided;  // within the radius of the box already, or in it
  const btVector3 centre = start + delta * span.enter;
  const int face = span.axis;
  for (int j = 0; j < 3; ++j) {
    // Beside the face across the other axes the grown box is rounded: an edge or a corner.
    if (j != face && std::fabs(centre[j]) > reach[j]) return SweepAnswer::Undecided;
  }
  const btVector3 normal = entryNormal(delta, face);
  // The contact on the face: the middle of what the segment spans of it.
  btVector3 point(0, 0, 0);
  for (int j = 0; j < 3; ++j) {
    if (j == face) {
      point[j] = normal[j] * halfExtents[j];
    } else {
      const btScalar lo = std::max(centre[j] - along[j], -halfExtents[j]);
      const btScalar hi = std::min(centre[j] + along[j], halfExtents[j]);
      point[j] = 0.5f * (lo + hi);
    }
  }
  hit.fraction = span.enter;
  hit.normal = box.getBasis() * normal;
  hit.point = box * point;
  return SweepAnswer::Hit;
}

}  // namespace qf
