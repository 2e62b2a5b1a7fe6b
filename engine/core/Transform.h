#pragma once
// Transform: an object's place in the hierarchy and its pose.
//
// Local values are stored; world values are derived from the parent chain and cached until the
// pose of this transform or of an ancestor changes. `version()` increases whenever the world pose
// may have changed, so servers (physics) can tell when to sync without being told. Setting a
// local value the transform already holds is no change (an animation holding its last key, a
// follower set where it stands): nothing is bumped or told.

#include <cstdint>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace qf {

class GameObject;

/// Frame of reference for translate().
enum class Space { Self, World };

class Transform;

/// Hears when a watched transform's world pose may have changed, so a server can sync the few
/// that moved instead of polling all of them. Called from inside the change: note the
/// transform and read it later.
class TransformObserver {
 public:
  virtual void transformChanged(Transform& transform) = 0;

 protected:
  ~TransformObserver() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  /// The object this transform belongs to.
  [[nodiscard]] GameObject& gameObject() const { return owner_; }

  // Local pose, relative to the parent (or the world for a top-level object).
  [[nodiscard]] const glm::vec3& localPosition() const { return localPosition_; }
  [[nodiscard]] const glm::quat& localRotation() const { return localRotation_; }
  [[nodiscard]] const glm::vec3& localScale() const { return localScale_; }
  void setLocalPosition(const glm::vec3& p);
  void setLocalRotation(const glm::quat& q);
  void setLocalScale(const glm::vec3& s);
  /// Sets position, rotation and scale at once (one invalidation).
  void setLocalPose(const glm::vec3& p, const glm::quat& q, const glm::vec3& s);

  // World pose.
  [[nodiscard]] glm::vec3 position() const;
  [[nodiscard]] glm::quat rotation() const;
  /// World scale as the product of local scales (exact for unrotated chains, like most engines).
  [[nodiscard]] glm::vec3 lossyScale() const;
  /// Moves to a world position. Where a zero scale up the chain flattens an axis, no local
  /// position reaches the point: it is taken at 0 along that axis (see inverseTransformPoint).
  void setPosition(const glm::vec3& world);
  void setRotation(const glm::quat& world);
  /// Local-to-world matrix (translation * rotation * scale down the chain). Its bottom row is
  /// always 0, 0, 0, 1.
  [[nodiscard]] const glm::mat4& localToWorld() const;

  /// The world pose as position(), rotation() and lossyScale() give it (the same values), read
  /// with one walk of the parent chain. Like localToWorld() it leaves the pose clean, so the next
  /// change bumps version() and tells the observer.
  struct WorldPose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;  // lossy, as lossyScale()
  };
  [[nodiscard]] WorldPose worldPose() const;

  /// Unit axes of the world rotation: forward is +z, up +y, right +x.
  [[nodiscard]] glm::vec3 forward() const;
  [[nodiscard]] glm::vec3 up() const;
  [[nodiscard]] glm::vec3 right() const;

  /// Moves by `delta`, given in this transform's own axes (Space::Self) or in world axes.
  void translate(const glm::vec3& delta, Space space = Space::Self);
  /// Rotates by `q`, applied in the object's own frame (Space::Self) or the world frame.
  void rotate(const glm::quat& q, Space space = Space::Self);

  /// Point and direction conversions between this local space and the world.
  [[nodiscard]] glm::vec3 transformPoint(const glm::vec3& local) const;
  /// World point in this local space. A zero scale here or up the chain flattens an axis and
  /// nothing maps back along it: the point is taken at 0 along that axis of the flattened level
  /// (never NaN).
  [[nodiscard]] glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
  [[nodiscard]] glm::vec3 transformDirection(const glm::vec3& local) const;

  /// The parent transform, or nullptr for a top-level object.
  [[nodiscard]] Transform* parent() const;
  /// Moves this object under `parent` (nullptr: top level of its scene). With keepWorldPose the
  /// world position, rotation and (as far as a local scale can express it) scale stay the same.
  /// Parenting to an object of another scene, to itself or to a descendant is a bug (asserts).
  void setParent(Transform* parent, bool keepWorldPose = true);

  /// Live children, in order.
  [[nodiscard]] std::size_t childCount() const;
  [[nodiscard]] Transform& child(std::size_t i) const;
  /// Descendant by slash-separated path of names ("Body/Roller"), or nullptr.
  [[nodiscard]] Transform* find(std::string_view path) const;

  /// Increases whenever the world pose of this transform may have changed.
  [[nodiscard]] std::uint32_t version() const { return version_; }

  /// The one observer of this transform (nullptr: none). It is told of every increase of
  /// version(), that is of the first change (here or in an ancestor) after the world pose was
  /// last read; so read the pose when handling it to hear of the next change.
  void setObserver(TransformObserver* observer) { observer_ = observer; }
  [[nodiscard]] TransformObserver* observer() const { return observer_; }

 private:
  friend class GameObject;
  void invalidate();  // this and every descendant
  glm::vec3 undoChain(const glm::vec3& world) const;  // inverseTransformPoint, level by level

  GameObject& owner_;
  // The pose as set, relative to the parent.
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  // The world pose it gives, computed when asked after a change.
  mutable glm::mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  // Who is told of changes: a counter anyone may compare, and one observer.
  std::uint32_t version_ = 0;
  TransformObserver* observer_ = nullptr;
};

}  // namespace qf
