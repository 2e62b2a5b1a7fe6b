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
#include "engine/services/Display.h"
#include "engine/core/Behaviour.h"
#include "support/OutputDir.h"

namespace qf::test {
namespace {

// The same bytes appear as {73, 216, 255} in the pixel checks below; change them together.
constexpr Color kSky = Color::fromBytes(73, 216, 255);

// A camera 6 units behind the origin and a little above, looking at it.
Camera& addCamera(Scene& s, glm::vec3 at = {0.0f, 1.5f, -6.0f}) {
  GameObject& cam = s.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition(at);
  // The view direction is -at, from the camera to the origin, with +Z as forward. `at` must not be
  // the origin, which has no direction, nor straight above or below it, where the up vector gives
  // no sideways axis.
  cam.transform().setRotation(glm::quatLookAtLH(glm::normalize(-at), glm::vec3(0, 1, 0)));
  Camera& c = cam.addComponent<Camera>();
  // Unlit, so the sky reaches the picture with its exact bytes and can be checked to within 1.
  c.skyMaterial = std::make_shared<Material>(Material{.name = "testSky", .color = kSky, .lit = false});
  return c;
}

// The alpha of `c` is kept: a value below 1 gives a see-through material, as the glass cube
// further down uses.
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
    // The cube's front face is at z = -0.5, so the card floats 0.7 in front of it. With a width of
    // 0.4 it covers x from 0.05 to 0.45 and leaves the left half of the face bare.
    card.transform().setPosition({0.25f, 0.0f, -1.2f});
    auto& sr = card.addComponent<SpriteRenderer>();
    sr.color = Color{0, 0, 1, 0.5f};
    sr.size = {0.4f, 0.4f};
  });
  world->step();
  const Picture img = shoot("scene");
  ASSERT_EQ(img.width, 216);
  ASSERT_EQ(img.height, 468);

  // Picture rows count up from the bottom, so height - 3 is near the top edge.
  expectNear(img.pixel(2, img.height - 3), {73, 216, 255}, 1, "sky in the top-left corner");
  expectNear(img.pixel(img.width - 3, 2), {73, 216, 255}, 1, "sky in the bottom-right corner");

  // Left of the card: the cube's lit red front face, brighter than ambient light alone.
  const glm::vec3 bare = camera->worldToScreenPoint({-0.3f, 0.0f, -0.5f}, glm::vec2(216, 468));
  const Rgb cube = img.pixel(static_cast<int>(bare.x), static_cast<int>(bare.y));
  // The limit is about 168 of 255: 0.62 for ambient light, plus a margin of 10.
  EXPECT_GT(cube.r, 0.62f * 255.0f + 10.0f) << "the sun lights the front face";
  EXPECT_LT(cube.g, 20);
  EXPECT_LT(cube.b, 20);

  // Inside the card: half the cube's red plus half blue.
  const glm::vec3 over = camera->worldToScreenPoint({0.25f, 0.0f, -1.2f}, glm::vec2(216, 468));
  const Rgb blended = img.pixel(static_cast<int>(over.x), static_cast<int>(over.y));
  // At alpha 0.5 half of the red behind remains and blue adds 0.5 x 255, about 128. The tolerance
  // allows for the red being sampled at another spot on the face.
  expectNear(blended, {cube.r / 2, 0, 128}, 8, "blue card blended over the red face");
  EXPECT_LE(renderer->stats().drawCalls, 2);
}

// A flat grid of `tiles` tiles (two sprites each) under the camera.
void addTiles(Scene& s, int tiles) {
  // A quarter turn about X lays the sprites down: what faced -Z now faces up, towards the camera.
  const glm::quat flat = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  for (int i = 0; i < tiles; ++i) {
    GameObject& tile = s.createObject("Plaque");
    // Eight columns, with whole-number division giving the row: tile 17 is column 1, row 2, and
    // lands at (-2.5, -1, 2).
    tile.transform().setPosition({static_cast<float>(i % 8) - 3.5f, -1.0f, static_cast<float>(i / 8)});
    for (int k = 0; k < 2; ++k) {
      GameObject& sprite = s.createObject(k == 0 ? "base" : "top", &tile);
      sprite.transform().setLocalRotation(flat);
      // The top sprite is lifted by 0.01, as two sprites in the same plane would have no clear
      // depth order.
      sprite.transform().setLocalPosition({0.0f, 0.01f * static_cast<float>(k), 0.0f});
      sprite.addComponent<SpriteRenderer>().color = k == 0 ? Color{0.3f, 0.3f, 0.3f, 1} : Color{0.8f, 0.8f, 0.8f, 1};
    }
  }
}

TEST_F(RendererTest, DrawCallsDoNotGrowWithTiles) {
  int calls[2] = {0, 0};
  // A hundred times as many tiles, 32 sprites against 3200, so even one draw call for every few
  // tiles would show.
  const int counts[2] = {16, 1600};
  for (int run = 0; run < 2; ++run) {
    world->load([&](Scene& s) {
      addCamera(s, {0.0f, 8.0f, -6.0f});
      addTiles(s, counts[run]);
      GameObject& cube = s.createObject("Cube");
      auto& mr = cube.addComponent<MeshRenderer>();
      mr.mesh = MeshLibrary::global().find("cube");
      mr.setSharedMaterial(solid("red", Color{1, 0, 0, 1}));
      GameObject& glass = s.createObject("Glass");
      glass.transform().setPosition({0, 0, 3});
      auto& gr = glass.addComponent<MeshRenderer>();
      gr.mesh = MeshLibrary::global().find("cube");
      // The alpha of 0.4 sends this cube down the blended path, apart from the opaque red one,
      // which accounts for one more draw call.
      gr.setSharedMaterial(solid("glass", Color{1, 1, 1, 0.4f}));
      s.createObject("Label").addComponent<TextMesh>().text = "x2";
      auto& sparks = s.createObject("Sparks").addComponent<ParticleEmitter>();
      sparks.bursts = {{0.0f, 50}};
    }, "Tiles" + std::to_string(run));
    world->step();
    // Copied out at once, because the next run draws another scene with the same renderer.
    calls[run] = renderer->stats().drawCalls;
  }
  // Opaque cube, sprites, see-through cube, particles, labels.
  EXPECT_EQ(calls[0], 5);
  EXPECT_EQ(calls[1], calls[0]);
}

TEST_F(RendererTest, SharedMaterialColourAndVisibilityShowNextFrame) {
  MeshRenderer* mr = nullptr;
  Camera* camera = nullptr;
  world->load([&](Scene& s) {
    camera = &addCamera(s);
    mr = &s.createObject("Cube").addComponent<MeshRenderer>();
    mr->mesh = MeshLibrary::global().find("cube");
    mr->setSharedMaterial(solid("wall", Color{1, 0, 0, 1}));
  });
  world->step();
  // The middle of the cube's front face. Neither camera nor cube moves afterwards, so the point
  // serves all three pictures.
  const glm::vec3 c = camera->worldToScreenPoint({0, 0, -0.5f}, glm::vec2(216, 468));
  EXPECT_GT(shoot("red").pixel(static_cast<int>(c.x), static_cast<int>(c.y)).r, 150);
  // Changes only the material's data and tells the renderer nothing; the next frame has to pick up
  // the colour by itself.
  mr->sharedMaterial()->color = Color{0, 1, 0, 1};
  world->step();
  const Rgb green = shoot("green").pixel(static_cast<int>(c.x), static_cast<int>(c.y));
  EXPECT_LT(green.r, 10);
  EXPECT_GT(green.g, 150);
  mr->setEnabled(false);
  world->step();
  expectNear(shoot("hidden").pixel(static_cast<int>(c.x), static_cast<int>(c.y)), {73, 216, 255}, 1, "a disabled renderer draws nothing");
}

TEST_F(RendererTest, OverlayShapesFillAndText) {
  world->load([&](Scene& s) { addCamera(s); });
  // The overlay is rebuilt every frame: fill it after the frame began, before drawing.
  struct Filler : Behaviour {
    OverlayList* overlay = nullptr;
    void lateUpdate() override {
      // Centre (40, 40), radius 30. The probe at (12, 12) is inside the box but about 39.6 from
      // the centre, so it must show sky.
      overlay->addRect({.min = {10, 10}, .max = {70, 70}, .color = Color{1, 0, 0, 1}, .shape = OverlayShape::Circle});
      // Half of the 100 wide gauge ends at x = 150, between the probes at 120 and 180.
      overlay->addRect({.min = {100, 10}, .max = {200, 40}, .color = Color{0, 0, 0, 1}, .fill = 0.5f});
      // A quarter of the height of 80 is 20, so the fill covers y from 120 to 140: the probe at
      // 130 is filled, the one at 180 is not.
      overlay->addRect({.min = {10, 120}, .max = {40, 200}, .color = Color{0, 0, 0, 1}, .fill = 0.25f, .fillOrigin = FillOrigin::Bottom});
      // The top-left corner's arc is centred on (112, 88) with radius 12. The probe at (101, 99)
      // is about 15.6 away and so cut off, while (101, 80) lies on the straight part of the edge.
      overlay->addRect({.min = {100, 60}, .max = {200, 100}, .color = Color{0, 0, 1, 1}, .shape = OverlayShape::Rounded, .cornerRadius = 12});
      overlay->addText({.text = "88", .min = {0, 300}, .max = {216, 400}, .fontSize = 60, .bold = true,
                        .color = Color{1, 1, 1, 1}, .outlineWidth = 3, .outlineColor = Color{0, 0, 0, 1}});
    }
  };
  // `overlay` has to be set before the first step, since lateUpdate() uses it without a check.
  world->scene().createObject("UI").addComponent<Filler>().overlay = overlay;
  world->step();
  const Picture img = shoot("overlay");
  expectNear(img.pixel(40, 40), {255, 0, 0}, 1, "circle centre");
  expectNear(img.pixel(12, 12), {73, 216, 255}, 1, "outside the circle, inside its box");
  expectNear(img.pixel(120, 25), {0, 0, 0}, 1, "filled half of the gauge");
  expectNear(img.pixel(180, 25), {73, 216, 255}, 1, "unfilled half of the gauge");
  expectNear(img.pixel(25, 130), {0, 0, 0}, 1, "an upright gauge fills from the bottom");
  expectNear(img.pixel(25, 180), {73, 216, 255}, 1, "and only its fill fraction");
  expectNear(img.pixel(150, 80), {0, 0, 255}, 1, "rounded box middle");
  expectNear(img.pixel(101, 99), {73, 216, 255}, 1, "rounded corner cut off");
  expectNear(img.pixel(101, 80), {0, 0, 255}, 1, "straight edge kept");
  int white = 0, black = 0;
  for (int y = 300; y < 400; ++y)
    for (int x = 0; x < 216; ++x) {
      const Rgb p = img.pixel(x, y);
      // Each comparison adds 0 or 1. Blended edge pixels fall between the two limits and count as
      // neither.
      white += p.r > 240 && p.g > 240 && p.b > 240;
      black += p.r < 15 && p.g < 15 && p.b < 15;
    }
  EXPECT_GT(white, 300) << "the glyphs";
  EXPECT_GT(black, 300) << "their outline";
}

TEST_F(RendererTest, SceneLabelsAndParticlesShow) {
  Camera* camera = nullptr;
  world->load([&](Scene& s) {
    camera = &addCamera(s, {0.0f, 3.0f, -8.0f});
    addTiles(s, 64);
    GameObject& gate = s.createObject("Gate");
    gate.transform().setPosition({0.0f, 1.5f, 2.0f});
    auto& label = gate.addComponent<TextMesh>();
    label.text = "x5";
    label.size = 1.2f;
    label.color = Color{1, 1, 1, 1};
    GameObject& fx = s.createObject("Burst");
    fx.transform().setPosition({-2.0f, 0.0f, 0.0f});
    auto& sparks = fx.addComponent<ParticleEmitter>();
    sparks.bursts = {{0.0f, 40}};
    // No continuous emission, so the particle count at the end is exactly the burst's 40.
    sparks.rateOverTime = 0.0f;
    sparks.startColor = Color{1, 0, 1, 1};
    sparks.startSize = 0.4f;
    sparks.shape = EmitterShape::Sphere;
    sparks.startSpeed = 3.0f;
  });
  // Six frames, 0.1 s, let the burst spread by about 0.3 units at speed 3.
  world->step(6);
  const Picture img = shoot("labels");
  const glm::vec3 at = camera->worldToScreenPoint({0.0f, 1.5f, 2.0f}, glm::vec2(216, 468));
  int white = 0;
  for (int y = static_cast<int>(at.y) - 20; y < static_cast<int>(at.y) + 20; ++y)
    for (int x = static_cast<int>(at.x) - 30; x < static_cast<int>(at.x) + 30; ++x) {
      const Rgb p = img.pixel(x, y);
      // The brightest tile sprites are 0.8 grey, about 204, so a limit of 230 keeps them out of
      // the count.
      white += p.r > 230 && p.g > 230 && p.b > 230;
    }
  EXPECT_GT(white, 40) << "the label's glyphs around its object";
  int magenta = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Rgb p = img.pixel(x, y);
      // The sky's green of 216 fails the limit of 90, so background pixels are not taken for
      // particles.
      magenta += p.r > 180 && p.g < 90 && p.b > 180;
    }
  EXPECT_GT(magenta, 50) << "the burst's particles";
  EXPECT_EQ(renderer->stats().particles, 40);
}

TEST_F(RendererTest, DisplayScreenshotRequestsAreServed) {
  world->load([&](Scene& s) { addCamera(s); });
  const std::filesystem::path out = test::outputDir() / "Recordings" / "nested" / "shot.png";
  // Clears what an earlier run left, so the picture read below comes from this run, and the
  // missing folder has to be created on saving.
  std::filesystem::remove_all(out.parent_path());
  Display& display = world->engine.addModule<Display>();
  display.requestScreenshot(out);
  world->step();
  // A request leaves the queue once it is served; otherwise the next frame would save it again.
  EXPECT_TRUE(display.pendingScreenshots().empty());
  const Picture img = loadPng(out);
  EXPECT_EQ(img.width, 216) << "the frame follows the Display's screen, which the renderer reports";
  expectNear(img.pixel(5, 5), {73, 216, 255}, 1, "sky");
}

TEST_F(RendererTest, AskedResolutionIsTheFrameAndPointersMapIntoIt) {
  world->load([&](Scene& s) { addCamera(s); });
  Display& display = world->engine.addModule<Display>();
  world->step();
  EXPECT_EQ(display.screenResolution(), (Resolution{216, 468})) << "the window plays the device's screen";
  EXPECT_EQ(overlay->screenSize(), glm::vec2(216, 468));
  // Without a resolution asked for, window points map to frame pixels with y flipped.
  EXPECT_EQ(renderer->windowToFrame({0, 0}), glm::vec2(0, 468));
  // The window's bottom-right corner, y = 468 counted downwards, is y = 0 in the frame, which
  // counts upwards.
  EXPECT_EQ(renderer->windowToFrame({216, 468}), glm::vec2(216, 0));

  // The scale is the smaller of 216 / 108 = 2 and 468 / 108 = 4.33, so the frame fills 216 x 216
  // of the window, leaving bars of (468 - 216) / 2 = 126 above and below.
  ASSERT_TRUE(display.setResolution(108, 108, true));
  world->step();
  EXPECT_EQ(renderer->lastFrameSize(), glm::ivec2(108, 108));
  EXPECT_EQ(overlay->screenSize(), glm::vec2(108, 108)) << "the UI lays out in the frame it is drawn on";
  EXPECT_EQ(shoot("square").width, 108);
  // The square frame is scaled by 2 into the 216-wide window, centred with bars above and below.
  EXPECT_EQ(renderer->windowToFrame({108, 234}), glm::vec2(54, 54));
  // 126 is where the top bar ends, so this window point is the frame's top-left corner.
  EXPECT_EQ(renderer->windowToFrame({0, 126}), glm::vec2(0, 108));
  // Points on the bars are not clamped to the frame: y = 10 is 116 window points above its top
  // edge, or 58 frame pixels, giving 166.
  EXPECT_GT(renderer->windowToFrame({10, 10}).y, 108.0f) << "a point on the top bar is above the frame";
}

}  // namespace
}  // namespace qf::test
