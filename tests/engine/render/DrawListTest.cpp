// The renderer's own work, headless through the null backend: what a frame draws and how many
// draw calls it takes, with no window or GL. (Pixels are the GL tests' business.)
#include <set>
#include <string>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "support/TestWorld.h"

namespace qf::test {
namespace {

MaterialPtr solid(const char* name, Color c) { return std::make_shared<Material>(Material{.name = name, .color = c}); }

// Puts one rectangle or text on the overlay every frame (the list clears itself at the start of
// each frame; a UI fills it the same way).
class OverlayPainter : public Behaviour {
 public:
  OverlayCommand command;
  void lateUpdate() override {
    auto* overlay = engine().module<OverlayList>();
    if (const auto* r = std::get_if<OverlayRect>(&command)) overlay->addRect(*r);
    if (const auto* t = std::get_if<OverlayText>(&command)) overlay->addText(*t);
  }
};

class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRenderTypes();
    world = std::make_unique<TestWorld>();
    overlay = &world->engine.addModule<OverlayList>();
    renderer = &world->engine.addModule<Renderer>(makeNullRenderBackend(), RendererDesc{.present = false});
  }
  // A camera above and behind the origin, looking along +z and down.
  static void addCamera(Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0.0f, 8.0f, -6.0f});
    cam.transform().setRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, -8.0f, 6.0f)), glm::vec3(0, 1, 0)));
    cam.addComponent<Camera>();
  }
  static MeshRenderer& cube(Scene& s, const char* name, glm::vec3 at, const MaterialPtr& m) {
    GameObject& o = s.createObject(name);
    o.transform().setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = MeshLibrary::global().find("cube");
    r.setSharedMaterial(m);
    return r;
  }
  const DrawList& list() const { return renderer->drawList(); }

  std::unique_ptr<TestWorld> world;
  OverlayList* overlay = nullptr;
  Renderer* renderer = nullptr;
};

// A track's worth of tiles takes as many draws as a handful: one per kind of thing on screen.
TEST_F(DrawListTest, DrawCallsDependOnKindsNotOnCounts) {
  int calls[2] = {0, 0}, instances[2] = {0, 0};
  const int tiles[2] = {16, 1600};
  for (int run = 0; run < 2; ++run) {
    world->load([&](Scene& s) {
      addCamera(s);
      for (int i = 0; i < tiles[run]; ++i) {
        GameObject& t = s.createObject("Tile");
        t.transform().setPosition({static_cast<float>(i % 9) - 4.0f, 0.0f, static_cast<float>(i / 9) * 1.1f});
        t.addComponent<SpriteRenderer>().color = Color{0.8f, 0.8f, 0.8f, 1.0f};
      }
      cube(s, "Cube", {0, 0, 2}, solid("red", Color{1, 0, 0, 1}));
      cube(s, "Glass", {0, 0, 3}, solid("glass", Color{1, 1, 1, 0.4f}));
      s.createObject("Label").addComponent<TextMesh>().text = "x2";
      s.createObject("Sparks").addComponent<ParticleEmitter>().bursts = {{0.0f, 50}};
      s.createObject("Hud").addComponent<OverlayPainter>().command = OverlayRect{.min = {10, 10}, .max = {100, 50}, .color = Color{1, 1, 1, 1}};
    }, "Tiles" + std::to_string(run));
    world->step();
    calls[run] = renderer->stats().drawCalls;
    instances[run] = renderer->stats().instances;
  }
  // Opaque cube, sprites, see-through cube, particles, labels, the overlay.
  EXPECT_EQ(calls[0], 6);
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_GT(instances[1], instances[0]);
  EXPECT_EQ(renderer->stats().particles, 50);
  EXPECT_GT(renderer->stats().glyphs, 0) << "text is laid out headless too";
}

// What is behind the camera is culled; see-through things are drawn back to front, and
// neighbours of one kind in that order share one draw.
TEST_F(DrawListTest, CullsBehindTheCameraAndSortsSeeThroughBackToFront) {
  const MaterialPtr glass = solid("glass", Color{1, 1, 1, 0.5f});
  const MaterialPtr smoke = solid("smoke", Color{0.2f, 0.2f, 0.2f, 0.5f});
  world->load([&](Scene& s) {
    addCamera(s);
    cube(s, "Behind", {0, 0, -40}, glass);
    cube(s, "Near", {0, 0, 0}, glass);
    cube(s, "Far", {0, 0, 3}, glass);
    cube(s, "Middle", {0, 0, 1.5f}, smoke);
    cube(s, "SmokeFar", {0, 0, 4.5f}, smoke);
  });
  world->step();
  EXPECT_EQ(renderer->stats().culled, 1);
  const DrawList& l = list();
  // Materials differ only in colour, which each instance carries: one draw, back to front.
  ASSERT_EQ(l.commands.size(), 1u);
  EXPECT_EQ(l.commands[0].count, 4u);
  EXPECT_TRUE(l.commands[0].blended);
  for (std::size_t i = 1; i < l.instances.size(); ++i)
    EXPECT_GT(l.instances[i - 1].model[3].z, l.instances[i].model[3].z) << "back to front";
  const glm::vec4 smokeColour(0.2f, 0.2f, 0.2f, 0.5f), glassColour(1, 1, 1, 0.5f);
  EXPECT_EQ(l.instances[0].color, smokeColour) << "each keeps its colour";
  EXPECT_EQ(l.instances[1].color, glassColour);
  EXPECT_EQ(l.instances[2].color, smokeColour);
}

// Opaque things go near to far, so that the depth test spares the shading of what they hide:
// the instances of a draw, and the draws by their nearest instance.
TEST_F(DrawListTest, OpaqueThingsAreDrawnNearToFar) {
  const MaterialPtr red = solid("red", Color{1, 0, 0, 1});
  world->load([&](Scene& s) {
    addCamera(s);
    cube(s, "Far", {0, 0, 6}, red);
    cube(s, "Near", {0, 0, 0}, red);
    cube(s, "Middle", {0, 0, 3}, red);
    GameObject& ball = s.createObject("Ball");
    ball.transform().setPosition({0, 0, -2});
    auto& r = ball.addComponent<MeshRenderer>();
    r.mesh = MeshLibrary::global().find("sphere");
    r.setSharedMaterial(red);
  });
  world->step();
  const DrawList& l = list();
  ASSERT_EQ(l.commands.size(), 2u);
  EXPECT_EQ(l.commands[0].mesh->name, "sphere") << "the draw with the nearest instance first";
  EXPECT_EQ(l.commands[1].count, 3u);
  for (std::size_t i = l.commands[1].first + 1; i < l.commands[1].first + l.commands[1].count; ++i)
    EXPECT_LT(l.instances[i - 1].model[3].z, l.instances[i].model[3].z) << "near to far";
}

// A hazy sky is drawn after the opaque things (the depth test keeps it behind them) and before
// the see-through ones, and only when the horizon is in the picture.
TEST_F(DrawListTest, AHazySkyComesBetweenOpaqueAndSeeThroughThings) {
  Camera* camera = nullptr;
  world->load([&](Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0.0f, 1.0f, -6.0f});  // looking level along +z
    camera = &cam.addComponent<Camera>();
    camera->horizonHaze = 0.4f;
    cube(s, "Solid", {0, 0, 2}, solid("red", Color{1, 0, 0, 1}));
    cube(s, "Glass", {0, 0, 3}, solid("glass", Color{1, 1, 1, 0.4f}));
  });
  world->step();
  std::vector<DrawCommand::Kind> kinds;
  for (const DrawCommand& c : list().commands) kinds.push_back(c.kind);
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[1], DrawCommand::Kind::Sky);
  EXPECT_FALSE(list().commands[0].blended);
  EXPECT_TRUE(list().commands[2].blended);
  EXPECT_NEAR(list().view.horizonY, 0.5f, 0.1f);
  // Looking steeply down, the horizon is above the picture: the haze is only the clear colour.
  camera->transform().setRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(1, 0, 0)));
  world->step();
  for (const DrawCommand& c : list().commands) EXPECT_NE(c.kind, DrawCommand::Kind::Sky);
}

// The warm-up frame meets every pipeline a level will: every kind of draw, opaque and blended,
// lit and unlit meshes and a textured sprite, each with its data in range.
TEST(DrawListWarmUp, HasADrawOfEveryKind) {
  const DrawList l = DrawList::warmUp(MeshLibrary::global().find("quad"), glm::vec2(432, 936));
  std::set<DrawCommand::Kind> kinds;
  bool opaque = false, blended = false, textured = false, unlit = false;
  for (const DrawCommand& c : l.commands) {
    kinds.insert(c.kind);
    if (c.kind != DrawCommand::Kind::Meshes) continue;
    ASSERT_NE(c.mesh, nullptr);
    ASSERT_LE(c.first + c.count, l.instances.size());
    (c.blended ? blended : opaque) = true;
    textured = textured || c.texture != nullptr;
    unlit = unlit || !c.lit;
  }
  EXPECT_EQ(kinds.size(), 5u);
  EXPECT_TRUE(opaque && blended && textured && unlit);
  EXPECT_TRUE(l.view.hasCamera && l.view.haze);
}

TEST_F(DrawListTest, WithoutACameraOnlyTheOverlayIsDrawn) {
  world->load([&](Scene& s) {
    cube(s, "Cube", {0, 0, 2}, solid("red", Color{1, 0, 0, 1}));
    s.createObject("Hud").addComponent<OverlayPainter>().command =
        OverlayText{.text = "SCORE", .min = {0, 0}, .max = {200, 80}, .fontSize = 40.0f, .color = Color{1, 1, 1, 1}};
  });
  world->step();
  ASSERT_EQ(list().commands.size(), 1u);
  EXPECT_EQ(list().commands[0].kind, DrawCommand::Kind::Overlay);
  EXPECT_EQ(renderer->drawableSize(), glm::ivec2(0, 0));
  EXPECT_FALSE(renderer->saveScreenshot("never.png").ok()) << "no pixels without GL, and it says so";
}

// A text too wide for its box shrinks into it when asked to, outline included; otherwise it
// keeps its size and runs out of the box.
TEST_F(DrawListTest, ShrinkToFitKeepsTextInsideItsBox) {
  OverlayText label{.text = "NEW HIGHSCORE !", .min = {100, 100}, .max = {260, 160}, .fontSize = 60.0f,
                    .color = Color{1, 1, 1, 1}, .outlineWidth = 4.0f};
  auto extent = [&](bool fit) {
    label.shrinkToFit = fit;
    world->load([&](Scene& s) { s.createObject("Hud").addComponent<OverlayPainter>().command = label; });
    world->step();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const OverlayVertex& v : list().overlay) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    return std::pair(lo, hi);
  };
  const auto [wideLo, wideHi] = extent(false);
  EXPECT_LT(wideLo.x, 100.0f);
  EXPECT_GT(wideHi.x, 260.0f);
  const auto [lo, hi] = extent(true);
  EXPECT_GE(lo.x, 100.0f - 0.5f);
  EXPECT_LE(hi.x, 260.0f + 0.5f);
  EXPECT_GE(lo.y, 100.0f - 0.5f);
  EXPECT_LE(hi.y, 160.0f + 0.5f);
  EXPECT_GT(hi.x - lo.x, 140.0f) << "it shrinks only as much as it must";
}

}  // namespace
}  // namespace qf::test
