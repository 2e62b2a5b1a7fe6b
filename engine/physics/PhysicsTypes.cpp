/*
 * Ties each physics component class to a string name in the caller's registry; nothing is
 * registered until registerPhysicsTypes runs.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace qf {

void registerPhysicsTypes(TypeRegistry& registry) {
  // The names are literals, so renaming a class in C++ leaves its registered name unchanged.
  registry.add<BoxCollider>("BoxCollider");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<CharacterController>("CharacterController");
  registry.add<Rigidbody>("Rigidbody");
}

}  // namespace qf
