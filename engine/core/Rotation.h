#pragma once
// Rotation arithmetic on glm's unit quaternions: what steering and facing code needs, with the
// degenerate inputs (zero or opposite directions) settled once here.

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace qf::rotation {

/// The shortest rotation that turns direction `from` onto direction `to` (any lengths). A zero
/// direction gives the identity (nothing to turn onto); opposite directions turn half a turn
/// about an axis perpendicular to `from`.
inline glm::quat fromTo(const glm::vec3& from, const glm::vec3& to) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (!(lf > 0.0f) || !(lt > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::quat(from / lf, to / lt);  // glm handles opposite directions
}

/// The rotation whose forward axis (+z) points along `forward` with its up axis as close to
/// `up` as possible. A zero forward gives the identity.
inline glm::quat look(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f}) {
  const float l = glm::length(forward);
  if (!(l > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / l;
  // Looking straight up or down: any up across the forward axis serves.
  const glm::vec3 u = std::fabs(glm::dot(f, glm::normalize(up))) > 0.9999f ? glm::vec3(0.0f, 0.0f, 1.0f) : up;
  return glm::quatLookAtLH(f, u);
}

/// Interpolation from `a` towards `b` by `t` (clamped to 0..1, so a factor of 1 or more gives `b`).
inline glm::quat interpolate(const glm::quat& a, const glm::quat& b, float t) {
  if (!(t < 1.0f)) return b;
  if (!(t > 0.0f)) return a;
  return glm::normalize(glm::slerp(a, b, t));
}

/// `from` turned towards `to` by at most `maxDegrees` (reaching `to` when it is closer).
inline glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  const float angle = glm::degrees(2.0f * std::acos(std::fmin(1.0f, std::fabs(glm::dot(from, to)))));
  if (!(angle > maxDegrees)) return to;
  return interpolate(from, to, maxDegrees / angle);
}

}  // namespace qf::rotation
