/*
 * Copies the target's y and z plus offsets to the camera each late update, without smoothing.
 */
#include "game/display/CameraFollow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"

void CameraFollow::lateUpdate() {
  // Without a target the camera stays put.
  if (!target) return;
  const glm::vec3 t = target->transform().position();
  qf::Transform& self = transform();
  self.setPosition({self.position().x, t.y + 35.0f, t.z + zOffset});
}

void CameraFollow::describe(qf::SchemaBuilder<CameraFollow>& s) {
  s.field("target", &CameraFollow::target).field("zOffset", &CameraFollow::zOffset);
}
