#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/physics/PhysicsWorld.h"

namespace qf {
namespace {

constexpr int kMaxSlides = 5;
constexpr int kMaxRecoveries = 4;
const glm::quat kUpright(1.0f, 0.0f, 0.0f, 0.0f);

}  // namespace

void CharacterController::setRadius(float radius) {
  QF_ASSERT(radius > 0.0f, "character radius must be positive");
  radius_ = radius;
  settingsChanged();
}

void CharacterController::setHeight(float height) {
  height_ = height;
  settingsChanged();
}

ShapeDesc CharacterController::worldShape(const glm::vec3& scale) const {
  const float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
  return {.kind = ShapeKind::Capsule,
          .radius = std::max(std::fabs(radius_) * across, 1e-4f),
          .height = height_ * std::fabs(scale.y),
          .axis = 1};
}

void CharacterController::onEnable() {
  // The character is the body that the colliders under it move with; register that first so
  // the capsule itself is built as the character's body.
  if (PhysicsWorld* w = engine().module<PhysicsWorld>()) w->ownerEnabled(gameObject());
  Collider::onEnable();
}

void CharacterController::onDisable() {
  Collider::onDisable();
  if (world_) world_->ownerDisabled(gameObject());
  grounded_ = false;
}

CollisionFlags CharacterController::move(const glm::vec3& motion) {
  Transform& t = transform();
  CollisionFlags flags;
  if (world_ && isLive()) world_->sync();
  if (!world_ || !isLive() || !body_) {
    t.translate(motion, Space::World);
    grounded_ = false;
    flags_ = flags;
    return flags;
  }
  PhysicsServer& server = world_->server();
  (void)t.localToWorld();
  const glm::vec3 offset = center_ * t.lossyScale();
  glm::vec3 pos = t.position() + offset;
  server.setPose(body_, pos, kUpright);

  // Start from a free pose: something may have moved into the capsule since the last move.
  for (int i = 0; i < kMaxRecoveries; ++i) {
    const glm::vec3 push = server.penetration(body_);
    if (glm::dot(push, push) < 1e-12f) break;
    pos += push;
    server.setPose(body_, pos, kUpright);
  }

  // Collide and slide: go as far as the sweep allows, keep a skin's gap from the surface, and
  // carry on with what is left of the motion along the surface.
  const float groundCos = std::cos(glm::radians(slopeLimit_));
  glm::vec3 remaining = motion;
  for (int i = 0; i < kMaxSlides; ++i) {
    if (glm::dot(remaining, remaining) < 1e-12f) break;
    BodyHit hit;
    if (!server.sweep(body_, pos, pos + remaining, hit)) {
      pos += remaining;
      break;
    }
    pos += remaining * hit.fraction + hit.normal * skinWidth_;
    if (hit.normal.y >= groundCos) {
      flags.below = true;
    } else if (hit.normal.y <= -groundCos) {
      flags.above = true;
    } else {
      flags.sides = true;
    }
    remaining *= 1.0f - hit.fraction;
    remaining -= hit.normal * glm::dot(remaining, hit.normal);
  }
  server.setPose(body_, pos, kUpright);
  t.setPosition(pos - offset);
  (void)t.localToWorld();
  syncedVersion_ = t.version();
  grounded_ = flags.below;
  flags_ = flags;
  return flags;
}

void CharacterController::describe(SchemaBuilder<CharacterController>& s) {
  s.field("center", &CharacterController::center_)
      .field("radius", &CharacterController::radius_)
      .field("height", &CharacterController::height_)
      .field("slopeLimit", &CharacterController::slopeLimit_)
      .field("skinWidth", &CharacterController::skinWidth_);
}

}  // namespace qf
