/*
 * Picks the scene's main camera and turns its pose and lens settings into matrices, which the
 * pixel-to-ray and world-to-pixel conversions combine. Both matrices are cached in matrices_
 * beside the inputs they were built from and rebuilt when those differ, so these const methods do
 * write shared state.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialLibrary.h"

namespace qf {
namespace {

// Depth first, parent before children. An inactive object ends the search of its whole subtree.
Camera* findFlagged(const GameObject& o) {
  if (!o.activeInHierarchy()) return nullptr;
  if (Camera* c = o.getComponent<Camera>(); c && c->isMain && c->enabled()) return c;
  for (const GameObject& child : o.children())
    if (Camera* c = findFlagged(child)) return c;
  return nullptr;
}

struct Clip {
  float fov, nearZ, farZ;
};

Clip sane(const Camera& c) {
  // A near clip of 0 becomes 0.3, and a far clip not beyond it becomes near + 1000, so the
  // projection never divides by a zero depth range.
  const float n = c.nearClip > 1e-4f ? c.nearClip : 0.3f;
  const float f = c.farClip > n ? c.farClip : n + 1000.0f;
  return {glm::radians(std::clamp(c.fieldOfView, 1.0f, 179.0f)), n, f};
}

}  // namespace

Camera* Camera::main(const Scene& scene) {
  // The tag is an indexed lookup; the flag needs a walk, done only for scenes without the tag.
  if (GameObject* tagged = scene.findWithTag("MainCamera")) {
    // A tagged object without an enabled camera does not end the search: the flagged cameras still
    // get their turn.
    Camera* c = tagged->getComponent<Camera>();
    if (c && c->enabled()) return c;
  }
  for (const auto& root : scene.rootObjects())
    if (Camera* c = findFlagged(*root)) return c;
  return nullptr;
}

glm::mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  if (matrices_.haveView && matrices_.viewVersion == t.version()) return matrices_.view;
  // worldPose() leaves the pose clean, so the next move (here or in an ancestor) bumps the
  // version; position() alone would not for an object at the top level.
  const Transform::WorldPose pose = t.worldPose();
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation);
  // Our world looks along +z; OpenGL's view space looks along -z: mirror z after the inverse.
  matrices_.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
  matrices_.viewVersion = t.version();
  matrices_.haveView = true;
  return matrices_.view;
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  // The settings are public fields that can change without notice, so the raw values are compared
  // on each call.
  const glm::vec4 of(fieldOfView, nearClip, farClip, aspect);
  if (matrices_.haveProjection && matrices_.projectionOf == of) return matrices_.projection;
  const Clip c = sane(*this);
  matrices_.projection = glm::perspective(c.fov, aspect > 0.0f ? aspect : 1.0f, c.nearZ, c.farZ);
  matrices_.projectionOf = of;
  matrices_.haveProjection = true;
  return matrices_.projection;
}

Ray Camera::screenPointToRay(glm::vec2 screen, glm::vec2 frameSize) const {
  const glm::vec2 size = glm::max(frameSize, glm::vec2(1.0f));
  // Maps pixels to -1..1: on a frame 800 wide, x = 400 gives 0 and x = 800 gives 1.
  const glm::vec2 ndc = screen / size * 2.0f - 1.0f;
  const glm::mat4 inv = glm::inverse(projectionMatrix(size.x / size.y) * viewMatrix());
  // The same pixel at both ends of clip depth, -1 near and 1 far; dividing by w below brings each
  // back to a world position.
  glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
  const glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
  return Ray{a, glm::normalize(b - a)};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 frameSize) const {
  const glm::vec2 size = glm::max(frameSize, glm::vec2(1.0f));
  const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix(size.x / size.y) * view;
  // Keeps the division finite for points level with the camera. Behind it w stays negative and x,
  // y come out mirrored, so callers need the sign of z.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return {(ndc + 1.0f) * 0.5f * size, -view.z};
}

Color Camera::skyColor() const { return skyMaterial ? skyMaterial->color : defaultSkyColor(); }

Color Camera::defaultSkyColor() {
  if (MaterialPtr sky = MaterialLibrary::global().find(kSkyMaterialName)) return sky->color;
  return Color::fromBytes(120, 200, 255);
}

void Camera::describe(SchemaBuilder<Camera>& s) {
  s.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("main", &Camera::isMain)
      .field("fogStart", &Camera::fogStart)
      .field("fogEnd", &Camera::fogEnd)
      .field("horizonHaze", &Camera::horizonHaze)
      .field("skyMaterial", &Camera::skyMaterial);
}

}  // namespace qf
