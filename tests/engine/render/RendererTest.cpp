// Drawing tests: small scenes rendered offscreen and checked pixel by pixel.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "RenderFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace qf::test {
namespace {

constexpr Color kSky = Color::fromBytes(73, 216, 255);

// A camera 6 units behind the origin and a little above, looking at it.
Camera& addCamera(Scene& s, glm::vec3 at = {0.0f, 1.5f, -6.0f}) {
  GameObject& cam = s.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition(at);
  cam.transform().setRotation(glm::quatLookAtLH(glm::normalize(-at), glm::vec3(0, 1, 0)));
  Camera& c = cam.addComponent<Camera>();
  c.skyMaterial = std::make_shared<Material>(Material{.name = "testSky", .color = kSky, .lit = false});
  return c;
}

MaterialPtr solid(const char* name, Color c) { return std::make_shared<Material>(Material{.name = name, .color = c}); }

void expectNear(Rgb got, Rgb want, int tolerance, const char* what) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

using RendererTest = RenderFixture;

TEST_F(RendererTest, SkyLitCubeAndBlendedSprite) {
  Camera* camera = nullptr;
  world->load([&](Scene& s) {
    camera = &addCamera(s);
    GameObject& cube = s.createObject("Cube");
    auto& mr = cube.addComponent<MeshRenderer>();
    mr.mesh = MeshLibrary::global().find("cube");
    mr.setSharedMaterial(solid("red", Color{1, 0, 0, 1}));
    // A half-transparent blue card in front of the right half of the cube's front face.
    GameObject& card = s.createObject("Card");
    card.transform().setPosition({0.25f, 0.0f, -1.2f});
    auto& sr = card.addComponent<SpriteRenderer>();
    sr.color = Color{0, 0, 1, 0.5f};
    sr.size = {0.4f, 0.4f};
  });
  world->step();
  const Image img = shoot("scene");
  ASSERT_EQ(img.width, 216);
  ASSERT_EQ(img.height, 468);

  expectNear(img.pixel(2, img.height - 3), {73, 216, 255}, 1, "sky in the top-left corner");
  expectNear(img.pixel(img.width - 3, 2), {73, 216, 255}, 1, "sky in the bottom-right corner");

  // Left of the card: the cube's lit red front face, brighter than ambient light alone.
  const glm::vec3 bare = camera->worldToScreenPoint({-0.3f, 0.0f, -0.5f}, glm::vec2(216, 468));
  const Rgb cube = img.pixel(static_cast<int>(bare.x), static_cast<int>(bare.y));
  EXPECT_GT(cube.r, 0.62f * 255.0f + 10.0f) << "the sun lights the front face";
  EXPECT_LT(cube.g, 20);
  EXPECT_LT(cube.b, 20);

  // Inside the card: half the cube's red plus half blue.
  const glm::vec3 over = camera->worldToScreenPoint({0.25f, 0.0f, -1.2f}, glm::vec2(216, 468));
  const Rgb blended = img.pixel(static_cast<int>(over.x), static_cast<int>(over.y));
  expectNear(blended, {cube.r / 2, 0, 128}, 8, "blue card blended over the red face");
  EXPECT_LE(renderer->stats().drawCalls, 2);
}

}  // namespace
}  // namespace qf::test
