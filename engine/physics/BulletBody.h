#pragma once
// How the physics server marks its Bullet objects, read by every part of it that meets one in a
// Bullet callback: the user index is the body's slot (a batch of static triggers: -1 - its
// batch), user index 2 its layer, user index 3 its family (0: none). A trigger has no contact
// response. Internal to the physics server; this header includes Bullet.

#include <cstdint>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace qf {

inline int layerOf(const btCollisionObject& o) { return o.getUserIndex2(); }
inline int familyOf(const btCollisionObject& o) { return o.getUserIndex3(); }
inline bool isTrigger(const btCollisionObject& o) {
  return (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace qf
