// Camera: projection round trips, pointer rays, which camera is the main one.
#include <cmath>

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

// The matrices are kept between questions: each of these changes must still show at once.
TEST(CameraTest, ScreenPointsFollowEveryMoveAndLensChange) {
  test::TestWorld w;
  Camera* cam = nullptr;
  GameObject* rig = nullptr;
  w.load([&](Scene& s) {
    cam = &addCamera(s, "Cam", {0, 10, -20}, glm::quat(1, 0, 0, 0));  // at the top level
    rig = &s.createObject("Rig");
  });
  const glm::vec3 target{0, 10, 0};
  auto x = [&] { return cam->worldToScreenPoint(target, kFrame).x; };
  EXPECT_NEAR(x(), kFrame.x * 0.5f, 1e-3f);

  // Moved twice between questions and then once after one: each move is seen.
  cam->transform().setPosition({1, 10, -20});
  cam->transform().setPosition({2, 10, -20});
  const float afterTwo = x();
  EXPECT_LT(afterTwo, kFrame.x * 0.5f) << "the target is now to the camera's left";
  cam->transform().setPosition({-2, 10, -20});
  EXPECT_GT(x(), kFrame.x * 0.5f);
  cam->transform().setPosition({2, 10, -20});
  EXPECT_EQ(x(), afterTwo);

  // A move of an ancestor moves the camera.
  cam->transform().setParent(&rig->transform(), true);
  const float beforeRig = x();
  rig->transform().setPosition({-4, 0, 0});
  EXPECT_GT(x(), beforeRig);

  // A wider lens brings the point nearer the centre; so does a wider picture of the same height.
  const float offCentre = std::abs(x() - kFrame.x * 0.5f);
  cam->fieldOfView = 90.0f;
  const float wider = std::abs(x() - kFrame.x * 0.5f);
  EXPECT_LT(wider, offCentre);
  const glm::vec2 frame2(kFrame.x * 2.0f, kFrame.y);
  EXPECT_NEAR(cam->worldToScreenPoint(target, frame2).x - frame2.x * 0.5f, x() - kFrame.x * 0.5f, 1e-3f)
      << "the same angle covers the same pixels of a frame of the same height";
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
