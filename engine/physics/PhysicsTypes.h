#pragma once
// Registration of the physics components for scene and template files.

namespace qf {

class TypeRegistry;

/// Registers BoxCollider, SphereCollider, CapsuleCollider, CharacterController and Rigidbody.
void registerPhysicsTypes(TypeRegistry& registry);

}  // namespace qf
