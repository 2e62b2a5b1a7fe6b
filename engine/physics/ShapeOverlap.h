#pragma once
// Whether the shapes of two Bullet objects, at their world poses, overlap: the question a trigger
// asks, which needs no contact points. Touching is not overlapping. Two boxes (the common case:
// a moving box over a track of box triggers) are answered by the separating axis test; any other
// pair by Bullet's own contact test in `world` (neither object needs to be in it). Internal to the
// physics server; this header includes Bullet.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace qf {

[[nodiscard]] bool shapesOverlap(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b);

}  // namespace qf
