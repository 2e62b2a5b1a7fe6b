#pragma once
// CharacterController: an upright capsule moved by displacements. A move slides along what it
// meets: the capsule is swept through the world (PhysicsServer::sweep) and, at each solid static
// or kinematic collider in the way, stops a skin's width short and goes on with the rest of the
// motion projected on the surface. Simulated bodies do not stop it; the simulation pushes them
// aside. Triggers never stop it, but it takes part in trigger events as a moving collider.
//
// The capsule stays upright whatever the object's rotation; its centre is the object's
// position plus `center` (scaled). Colliders on child objects move with it and never stop it.

#include <glm/vec3.hpp>

#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"

namespace qf {

/// Which sides of the capsule touched something during a move.
struct CollisionFlags {
  bool sides = false;
  bool above = false;
  bool below = false;
};

class CharacterController final : public Collider {
 public:
  /// Capsule radius, local units scaled by the larger horizontal scale; > 0.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);
  /// Full capsule height including the caps, local units scaled by the vertical scale.
  [[nodiscard]] float height() const { return height_; }
  void setHeight(float height);
  /// Steepest slope, in degrees, that counts as ground (below it: a side hit).
  [[nodiscard]] float slopeLimit() const { return slopeLimit_; }
  void setSlopeLimit(float degrees) { slopeLimit_ = degrees; }
  /// Gap kept between the capsule and what it rests on or slides along, world units.
  [[nodiscard]] float skinWidth() const { return skinWidth_; }
  void setSkinWidth(float width) { skinWidth_ = width; }

  /// Moves by `motion` (world units), sliding along solid colliders; updates the transform.
  /// Not live (or no physics world): the object is just translated.
  CollisionFlags move(const glm::vec3& motion);
  /// True when the last move ended touching ground below.
  [[nodiscard]] bool isGrounded() const { return grounded_; }
  /// What the last move touched.
  [[nodiscard]] const CollisionFlags& collisionFlags() const { return flags_; }

  /// The upright capsule in world units for an object of world scale `scale`.
  [[nodiscard]] ShapeDesc worldShape(const glm::vec3& scale) const override;

  /// Scene-file fields: center, radius, height, slopeLimit, skinWidth.
  static void describe(SchemaBuilder<CharacterController>& s);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float slopeLimit_ = 45.0f;
  float skinWidth_ = 0.01f;
  bool grounded_ = false;
  CollisionFlags flags_;
};

}  // namespace qf
