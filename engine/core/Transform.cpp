#include "engine/core/Transform.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace qf {
namespace {

// glm::normalize is not idempotent in float (a length a hair under 1 scales by 1 + 1 ulp), so
// re-normalising a unit rotation would nudge it: setting an object's own rotation back, or
// loading a scene dump, must give the very same bits.
glm::quat unitRotation(const glm::quat& q) {
  const float len2 = glm::dot(q, q);
  return std::abs(len2 - 1.0f) <= 1e-6f ? q : glm::normalize(q);
}

constexpr glm::mat4 kIdentity(1.0f);

bool isIdentity(const glm::quat& q) { return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f; }

// parent * q and parent * s, for the walks up the chain. Most levels (containers, groups) are
// neither turned nor scaled, and skipping those products changes no value: their other terms
// are zeros.
glm::quat turnedBy(const glm::quat& parent, const glm::quat& q) { return isIdentity(parent) ? q : parent * q; }

glm::vec3 scaledBy(const glm::vec3& parent, const glm::vec3& s) {
  return parent == glm::vec3(1.0f) ? s : parent * s;
}

}  // namespace

void Transform::invalidate() {
  // A dirty transform implies dirty descendants (a clean child needs a clean parent chain),
  // so an already dirty subtree needs no second walk.
  if (worldDirty_) return;
  worldDirty_ = true;
  ++version_;
  if (observer_) observer_->transformChanged(*this);
  for (GameObject& c : owner_.children()) c.transform_.invalidate();
}

// Setting the value a transform already has changes nothing: no version bump, no observer told
// (an animation holding its last key writes the same pose every frame).
void Transform::setLocalPosition(const glm::vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  invalidate();
}

void Transform::setLocalRotation(const glm::quat& q) {
  const glm::quat unit = unitRotation(q);
  if (unit == localRotation_) return;
  localRotation_ = unit;
  invalidate();
}

void Transform::setLocalScale(const glm::vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  invalidate();
}

void Transform::setLocalPose(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  const glm::quat unit = unitRotation(q);
  if (p == localPosition_ && unit == localRotation_ && s == localScale_) return;
  localPosition_ = p;
  localRotation_ = unit;
  localScale_ = s;
  invalidate();
}

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform_ : nullptr;
}

const glm::mat4& Transform::localToWorld() const {
  if (worldDirty_) {
    // parent * T * R * S, written out for matrices whose bottom row is 0, 0, 0, 1: the columns
    // are the local axes (the rotation's, scaled) and the position, taken through the parent.
    // The terms of the full 4x4 products that are zero are left out and the rest are summed in
    // the same order, so every value is the one those products give (signs of zero aside).
    const Transform* p = parent();
    const glm::mat4& m = p ? p->localToWorld() : kIdentity;
    const glm::vec3 m0(m[0]);
    const glm::vec3 m1(m[1]);
    const glm::vec3 m2(m[2]);
    auto linear = [&](const glm::vec3& v) { return m0 * v.x + m1 * v.y + m2 * v.z; };
    if (isIdentity(localRotation_)) {
      // Most objects are not turned: their axes are the parent's, scaled.
      world_[0] = glm::vec4(m0 * localScale_.x, 0.0f);
      world_[1] = glm::vec4(m1 * localScale_.y, 0.0f);
      world_[2] = glm::vec4(m2 * localScale_.z, 0.0f);
    } else {
      const glm::mat3 r = glm::mat3_cast(localRotation_);
      world_[0] = glm::vec4(linear(r[0] * localScale_.x), 0.0f);
      world_[1] = glm::vec4(linear(r[1] * localScale_.y), 0.0f);
      world_[2] = glm::vec4(linear(r[2] * localScale_.z), 0.0f);
    }
    world_[3] = glm::vec4(linear(localPosition_) + glm::vec3(m[3]), 1.0f);
    worldDirty_ = false;
  }
  return world_;
}

Transform::WorldPose Transform::worldPose() const {
  const glm::mat4& m = localToWorld();
  WorldPose pose{localPosition_, localRotation_, localScale_};
  const Transform* p = parent();
  if (p) pose.position = glm::vec3(m[3]);
  // The same steps as rotation() and lossyScale(), so the values are theirs bit for bit.
  for (; p; p = p->parent()) {
    pose.rotation = turnedBy(p->localRotation_, pose.rotation);
    pose.scale = scaledBy(p->localScale_, pose.scale);
  }
  return pose;
}

glm::vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return localPosition_;
  return glm::vec3(localToWorld()[3]);
}

glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (const Transform* p = parent(); p; p = p->parent()) q = turnedBy(p->localRotation_, q);
  return q;
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) s = scaledBy(p->localScale_, s);
  return s;
}

void Transform::setPosition(const glm::vec3& world) {
  const Transform* p = parent();
  setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const glm::quat& world) {
  const Transform* p = parent();
  const glm::quat above = p ? p->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Under an unturned chain (the usual case) the product with the inverse changes no value.
  setLocalRotation(isIdentity(above) ? world : glm::inverse(above) * world);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }

void Transform::translate(const glm::vec3& delta, Space space) {
  if (space == Space::Self) {
    setPosition(position() + rotation() * delta);
  } else {
    setPosition(position() + delta);
  }
}

void Transform::rotate(const glm::quat& q, Space space) {
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * q);
  } else {
    setRotation(q * rotation());
  }
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  // The matrix is affine: invert its 3x3 part (each row of the inverse is the cross product of
  // two columns, over the determinant) and take the translation off first.
  const glm::mat4& m = localToWorld();
  const glm::vec3 a0(m[0]);
  const glm::vec3 a1(m[1]);
  const glm::vec3 a2(m[2]);
  const glm::vec3 r0 = glm::cross(a1, a2);
  const glm::vec3 r1 = glm::cross(a2, a0);
  const glm::vec3 r2 = glm::cross(a0, a1);
  const float det = glm::dot(a0, r0);
  // The determinant over the product of the column lengths is 1 for axes at right angles and 0
  // for a flat space. A zero scale above a turned level leaves rounding dust instead of an exact
  // 0, so a space far from square (or out of float range) is undone level by level instead.
  const float lengths2 = glm::dot(a0, a0) * glm::dot(a1, a1) * glm::dot(a2, a2);
  if (!(det * det > 1e-6f * lengths2)) return undoChain(world);
  const glm::vec3 d = world - glm::vec3(m[3]);
  return glm::vec3(glm::dot(r0, d), glm::dot(r1, d), glm::dot(r2, d)) / det;
}

glm::vec3 Transform::undoChain(const glm::vec3& world) const {
  // From the root down, undo each level's translation, rotation and scale. An axis scaled to
  // zero keeps no trace of where along it the point was; 0 is as good as any value and keeps
  // the result finite.
  const Transform* p = parent();
  const glm::vec3 above = p ? p->undoChain(world) : world;
  const glm::vec3 v = glm::inverse(localRotation_) * (above - localPosition_);
  auto unscale = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
  return {unscale(v.x, localScale_.x), unscale(v.y, localScale_.y), unscale(v.z, localScale_.z)};
}

glm::vec3 Transform::transformDirection(const glm::vec3& local) const { return rotation() * local; }

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  GameObject* target = newParent ? &newParent->owner_ : nullptr;
  if (target == owner_.parent()) return;
  if (target) {
    QF_ASSERT(&target->scene() == &owner_.scene(), "setParent across scenes");
    for (const Transform* t = newParent; t; t = t->parent())
      QF_ASSERT(t != this, "setParent to itself or a descendant");
  }
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();

  GameObject& oldOwner = *owner_.owner_;
  std::unique_ptr<GameObject> self = oldOwner.releaseChild(owner_);
  GameObject& newOwner = target ? *target : *owner_.scene().root_;
  newOwner.adoptChild(std::move(self));

  if (keepWorldPose) {
    const Transform* p = parent();
    if (p) {
      const glm::vec3 ps = p->lossyScale();
      auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
      localPosition_ = p->inverseTransformPoint(worldPos);
      localRotation_ = glm::normalize(glm::inverse(p->rotation()) * worldRot);
      localScale_ = glm::vec3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z));
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  worldDirty_ = false;  // force the walk below to reach the whole subtree
  invalidate();
  owner_.refreshActive(newOwner.activeInHierarchy_ && !newOwner.held_);
}

std::size_t Transform::childCount() const { return owner_.childCount(); }

Transform& Transform::child(std::size_t i) const { return owner_.child(i).transform_; }

Transform* Transform::find(std::string_view path) const {
  const GameObject* at = &owner_;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    at = at->childNamed(part);
    if (!at) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(&at->transform_);
}

}  // namespace qf
