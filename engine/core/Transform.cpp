#include "engine/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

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

void Transform::setLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  invalidate();
}

void Transform::setLocalRotation(const glm::quat& q) {
  localRotation_ = unitRotation(q);
  invalidate();
}

void Transform::setLocalScale(const glm::vec3& s) {
  localScale_ = s;
  invalidate();
}

void Transform::setLocalPose(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  localPosition_ = p;
  localRotation_ = unitRotation(q);
  localScale_ = s;
  invalidate();
}

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform_ : nullptr;
}

const glm::mat4& Transform::localToWorld() const {
  if (worldDirty_) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    const Transform* p = parent();
    world_ = p ? p->localToWorld() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

glm::vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return localPosition_;
  return glm::vec3(localToWorld()[3]);
}

glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (const Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const glm::vec3& world) {
  const Transform* p = parent();
  setLocalPosition(p ? glm::vec3(glm::inverse(p->localToWorld()) * glm::vec4(world, 1.0f)) : world);
}

void Transform::setRotation(const glm::quat& world) {
  const Transform* p = parent();
  setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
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
  return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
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
      localPosition_ = glm::vec3(glm::inverse(p->localToWorld()) * glm::vec4(worldPos, 1.0f));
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
