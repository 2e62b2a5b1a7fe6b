// Camera: projection round trips, pointer rays, which camera is the main one.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderTypes.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

constexpr glm::vec2 kFrame{432.0f, 936.0f};

Camera& addCamera(Scene& s, const char* name, glm::vec3 at, glm::quat rot) {
  GameObject& o = s.createObject(name);
  o.transform().setPosition(at);
  o.transform().setRotation(rot);
  return o.addComponent<Camera>();
}

TEST(CameraTest, RaysAndScreenPointsAgree) {
  test::TestWorld w;
  Camera* cam = nullptr;
  const glm::quat down = glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0));
  w.load([&](Scene& s) { cam = &addCamera(s, "Cam", {0, 35, -24}, down); });

  const Ray centre = cam->screenPointToRay(kFrame * 0.5f, kFrame);
  EXPECT_NEAR(glm::dot(centre.direction, cam->transform().forward()), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(centre.origin, glm::vec3(0, 35, -24)), cam->nearClip, 1e-3f);

  // A point on the right of the picture is to the world's +x (the camera keeps x to its right),
  // and the top of the picture is farther along the track than the bottom.
  const glm::vec3 right = cam->worldToScreenPoint({5, 0, 10}, kFrame);
  EXPECT_GT(right.x, kFrame.x * 0.5f);
  const glm::vec3 near = cam->worldToScreenPoint({0, 0, 0}, kFrame), far = cam->worldToScreenPoint({0, 0, 30}, kFrame);
  EXPECT_GT(far.y, near.y);

  for (glm::vec2 px : {glm::vec2(10, 20), glm::vec2(400, 900), glm::vec2(216, 100)}) {
    const Ray r = cam->screenPointToRay(px, kFrame);
    EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
    const glm::vec3 back = cam->worldToScreenPoint(r.at(20.0f), kFrame);
    EXPECT_NEAR(back.x, px.x, 0.05f);
    EXPECT_NEAR(back.y, px.y, 0.05f);
    EXPECT_GT(back.z, 0.0f) << "in front of the camera";
  }
}

TEST(CameraTest, MainCameraIsTaggedElseFlagged) {
  registerRenderTypes();
  test::TestWorld w;
  Camera *flagged = nullptr, *tagged = nullptr;
  w.load([&](Scene& s) {
    addCamera(s, "Plain", {}, glm::quat(1, 0, 0, 0));
    flagged = &addCamera(s, "Flagged", {}, glm::quat(1, 0, 0, 0));
    flagged->isMain = true;
  });
  EXPECT_EQ(Camera::main(w.scene()), flagged);
  tagged = &addCamera(w.scene(), "Tagged", {}, glm::quat(1, 0, 0, 0));
  tagged->gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(w.scene()), tagged);
  tagged->setEnabled(false);
  EXPECT_EQ(Camera::main(w.scene()), flagged) << "a disabled camera is not the main one";
  flagged->gameObject().setActive(false);
  EXPECT_EQ(Camera::main(w.scene()), nullptr);
}

TEST(CameraTest, SkyColourComesFromTheSkyMaterial) {
  test::TestWorld w;
  Camera* cam = nullptr;
  w.load([&](Scene& s) { cam = &addCamera(s, "Cam", {}, glm::quat(1, 0, 0, 0)); });
  MaterialPtr sky = MaterialLibrary::global().add(Material{.name = "skyMat", .color = Color::fromBytes(73, 216, 255)});
  EXPECT_EQ(cam->skyColor(), sky->color);
  sky->color = Color::fromBytes(145, 209, 238);  // the game sets the level's sky colour
  EXPECT_EQ(cam->skyColor(), Color::fromBytes(145, 209, 238));
  cam->skyMaterial = std::make_shared<Material>(Material{.name = "other", .color = Color{0, 0, 0, 1}});
  EXPECT_EQ(cam->skyColor(), (Color{0, 0, 0, 1}));
}

}  // namespace
}  // namespace qf
