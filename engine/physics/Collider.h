#pragma once
// Collider: the base of the shape components (BoxCollider, SphereCollider, CapsuleCollider and
// CharacterController). A live collider has one body in the physics world, created when it goes
// live and released when it stops being live, so only colliders of active objects take part.
//
// What moves a collider's body:
//  - nothing above it carries a Rigidbody or CharacterController: the body is static. It sleeps
//    and follows its transform when the object is moved (picked up at the next fixed step);
//  - it is the first collider (solid ones first, depth first) on or under an object with a
//    Rigidbody: it is that rigid body's shape, simulated or kinematic as the Rigidbody says;
//    the simulation moves the Rigidbody's object, keeping the collider where it sits on it;
//  - any other collider on or under an object with a Rigidbody or CharacterController: a
//    kinematic body that follows its transform every fixed step. It moves with that body and
//    counts as the moving side of trigger pairs, and never collides with its own body.
// The shape is scaled by the object's world scale; the layer is the object's layer when the
// collider goes live.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsServer.h"

namespace qf {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  /// Centre of the shape in the object's local frame, in local units (scaled with the object).
  [[nodiscard]] const glm::vec3& center() const { return center_; }
  void setCenter(const glm::vec3& center);
  /// A trigger reports overlaps to behaviours and is hit by ray casts, but blocks nothing.
  [[nodiscard]] bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);

  /// The live Rigidbody this collider moves with (on its object or the nearest ancestor that
  /// has one), or nullptr for a static collider or one moved by a character.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;
  /// True while the collider has a body in the physics world.
  [[nodiscard]] bool inWorld() const { return static_cast<bool>(body_); }

  /// The shape in world units for an object of world scale `scale` (absolute values).
  [[nodiscard]] virtual ShapeDesc worldShape(const glm::vec3& scale) const = 0;

 protected:
  Collider() = default;
  /// Copies the settings; the copy has no body until it goes live.
  Collider(const Collider& other) : Component(other), center_(other.center_), isTrigger_(other.isTrigger_) {}

  void onEnable() override;
  void onDisable() override;
  /// Derived setters call this: the body is rebuilt at the next sync.
  void settingsChanged();

  glm::vec3 center_{0.0f};
  bool isTrigger_ = false;

 private:
  friend class PhysicsWorld;
  friend class CharacterController;
  friend class Rigidbody;

  enum class Role : std::uint8_t { None, Static, Body, Follower, Character };

  // Run state, owned by the PhysicsWorld (never copied).
  PhysicsWorld* world_ = nullptr;
  PhysicsBody body_{};
  Role role_ = Role::None;
  BodyKind kind_ = BodyKind::Static;
  std::uint32_t family_ = 0;
  bool appliedTrigger_ = false;
  bool queued_ = false;
  std::int32_t listIndex_ = -1;  // in the world's list of moving colliders
  std::uint32_t syncedVersion_ = 0;
  glm::vec3 appliedScale_{1.0f};
  // A body's shape: its centre pose in the frame of the body's object (world units).
  glm::vec3 bodyOffset_{0.0f};
  glm::quat bodyRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace qf
