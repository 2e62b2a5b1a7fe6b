/*
 * Hands the object's rigid body over to the physics simulation and pushes it once, after setting
 * the world's gravity, which acts on other bodies that use gravity too.
 */
#include "game/finale/Throw.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/Sounds.h"

void Throw::start() { rb = qf::Ref<qf::Rigidbody>(gameObject().getComponent<qf::Rigidbody>()); }

void Throw::go(float f) {
  if (auto* physics = engine().module<qf::PhysicsWorld>()) physics->setGravity({0.0f, -9.81f, 0.0f});
  // Covers a launch that comes before start has found the body.
  if (!rb) rb = qf::Ref<qf::Rigidbody>(gameObject().getComponent<qf::Rigidbody>());
  if (!rb) return;
  // Must come before the force, since a kinematic body does not respond to forces.
  rb->setKinematic(false);
  rb->setUseGravity(true);
  // In the body's own frame: its forward axis times the force.
  rb->addRelativeForce({0.0f, 0.0f, f});
  Sounds::play(engine(), Sounds::Throw);
}

void Throw::describe(qf::SchemaBuilder<Throw>& s) { s.op("go", &Throw::go); }
