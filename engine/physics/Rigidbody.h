#pragma once
// Rigidbody: makes the first collider on its object or below it (solid ones first, depth first,
// not under another Rigidbody) a simulated or kinematic body. The object then moves with the
// simulation; every collider on it or under it moves with it.
//
// Settings take effect at once if the body exists, or when it is created. Removing the
// component (destroy) at run time hands the colliders back: they become static, or follow an
// ancestor's body, and the object moves only with its parent. Without any collider a Rigidbody
// simulates nothing (velocity reads zero); with triggers only, its body is a trigger.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"

namespace qf {

class PhysicsWorld;

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  /// Mass in kg; a value <= 0 from a scene file is reported once and read as 1.
  [[nodiscard]] float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear drag per second: each fixed step the velocity is divided by 1 + drag × 0.02.
  [[nodiscard]] float drag() const { return drag_; }
  void setDrag(float drag);
  /// Angular drag per second, applied like drag to the spin.
  [[nodiscard]] float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  /// Whether world gravity acts on the body.
  [[nodiscard]] bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  /// A kinematic body is moved by its transform only (and pushes simulated bodies).
  [[nodiscard]] bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool on);

  /// Linear velocity, units/s; exactly zero while asleep, kinematic or without a body.
  [[nodiscard]] glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& v);
  /// Angular velocity, rad/s; exactly zero while asleep, kinematic or without a body.
  [[nodiscard]] glm::vec3 angularVelocity() const;
  void setAngularVelocity(const glm::vec3& w);
  /// Adds a world-space force (N) acting over the next fixed step: Δv = force / mass × 0.02.
  /// Ignored by kinematic bodies.
  void addForce(const glm::vec3& force);
  /// Same, with the force given in the body's own axes (x right, y up, z forward).
  void addRelativeForce(const glm::vec3& localForce);
  /// True while the simulated body rests asleep.
  [[nodiscard]] bool isSleeping() const;
  /// Wakes a sleeping body.
  void wakeUp();

  /// The collider that is this body's shape, or nullptr.
  [[nodiscard]] Collider* bodyCollider() const;

  /// Scene-file fields: mass, drag, angularDrag, useGravity, isKinematic.
  static void describe(SchemaBuilder<Rigidbody>& s);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  void push() const;  // sends the settings to the body, if any

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;

  PhysicsWorld* world_ = nullptr;
  Ref<Collider> bodyCollider_;  // set by the world when it builds the body
};

}  // namespace qf
