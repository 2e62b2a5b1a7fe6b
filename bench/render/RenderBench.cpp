// Render benchmark: a track of 1,600 tiles (two sprites each: a base and a top that gets
// painted), 100 particles, a few labels in the scene and on the overlay, drawn at 432 x 936
// in a window. One benchmark iteration is one whole frame (behaviours, drawing, presenting).
// Reports draw calls per frame and frames per second; the budget is at most 40 draw calls per
// frame whatever the tile count, and at least 60 frames per second on Mesa's software GL.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Window.h"

namespace {

using namespace qf;

constexpr int kColumns = 8;
constexpr float kTileSize = 1.0f;

// Moves the camera and the runner down the track and paints the tiles it passes, so every
// frame changes transforms and colours as a real run does.
class Runner : public Behaviour {
 public:
  Ref<GameObject> camera;
  std::vector<SpriteRenderer*> tops;
  float speed = 8.0f;
  void update() override {
    const float dt = engine().time().deltaTime;
    transform().translate({0.0f, 0.0f, speed * dt}, Space::World);
    camera->transform().translate({0.0f, 0.0f, speed * dt}, Space::World);
    const int row = static_cast<int>(transform().position().z / kTileSize);
    for (int c = 0; c < kColumns; ++c) {
      const std::size_t i = static_cast<std::size_t>(row * kColumns + c);
      if (i < tops.size()) tops[i]->color = Color::fromBytes(255, 90, 120);
    }
  }
};

void buildTrack(Scene& s, int tiles) {
  GameObject& cam = s.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0.0f, 35.0f, -24.0f});
  cam.transform().setRotation(glm::angleAxis(glm::radians(52.0f), glm::vec3(1, 0, 0)));
  cam.addComponent<Camera>();

  GameObject& runner = s.createObject("Runner");
  runner.transform().setPosition({0.0f, 0.5f, 2.0f});
  auto& body = runner.addComponent<MeshRenderer>();
  body.mesh = MeshLibrary::global().find("capsule");
  body.setSharedMaterial(MaterialLibrary::global().find("painterMat"));
  Runner& run = runner.addComponent<Runner>();
  run.camera = cam;

  auto& sparks = runner.addComponent<ParticleEmitter>();
  sparks.rateOverTime = 100.0f;
  sparks.startLifetime = 1.0f;
  sparks.maxParticles = 100;
  sparks.startSpeed = 4.0f;
  sparks.gravity = 6.0f;
  sparks.startColor = Color::fromBytes(255, 220, 40);

  const glm::quat flat = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  const float x0 = -0.5f * static_cast<float>(kColumns - 1) * kTileSize;
  for (int i = 0; i < tiles; ++i) {
    const int row = i / kColumns, col = i % kColumns;
    GameObject& tile = s.createObject("Plaque");
    tile.transform().setPosition({x0 + static_cast<float>(col) * kTileSize, 0.0f, static_cast<float>(row) * kTileSize});
    GameObject& base = s.createObject("base", &tile);
    base.transform().setLocalRotation(flat);
    auto& b = base.addComponent<SpriteRenderer>();
    b.color = Color::fromBytes(90, 90, 100);
    GameObject& top = s.createObject("top", &tile);
    top.transform().setLocalPosition({0.0f, 0.02f, 0.0f});
    top.transform().setLocalRotation(flat);
    top.transform().setLocalScale({0.9f, 0.9f, 1.0f});
    auto& t = top.addComponent<SpriteRenderer>();
    t.color = Color::fromBytes(205, 205, 205);
    run.tops.push_back(&t);
  }
  for (int k = 0; k < 4; ++k) {
    GameObject& gate = s.createObject("Gate");
    gate.transform().setPosition({-3.0f + 2.0f * static_cast<float>(k), 1.5f, 30.0f + 10.0f * static_cast<float>(k)});
    auto& label = gate.addComponent<TextMesh>();
    label.text = "x" + std::to_string(k + 2);
    label.size = 1.5f;
    auto& glass = gate.addComponent<MeshRenderer>();
    glass.mesh = MeshLibrary::global().find("cube");
    glass.setSharedMaterial(MaterialLibrary::global().find("gateMat"));
  }
}

class OverlayFiller : public EngineModule {
 public:
  void afterLateUpdate(Engine& engine) override {
    OverlayList* o = engine.module<OverlayList>();
    o->addRect({.min = {16, 880}, .max = {416, 910}, .color = Color::fromBytes(0, 0, 0, 90), .shape = OverlayShape::Rounded, .cornerRadius = 15});
    o->addRect({.min = {16, 880}, .max = {416, 910}, .color = Color::fromBytes(255, 90, 120), .shape = OverlayShape::Rounded, .cornerRadius = 15, .fill = 0.6f});
    o->addText({.text = "Level 12", .min = {0, 820}, .max = {432, 870}, .fontSize = 32, .bold = true, .outlineWidth = 2});
    o->addText({.text = "1234", .min = {0, 780}, .max = {432, 820}, .fontSize = 24, .bold = true});
  }
};

void runTrack(benchmark::State& state) {
  registerRenderTypes();
  if (MaterialLibrary::global().find("painterMat") == nullptr) {
    (void)MaterialLibrary::global().loadFile(QF_ASSETS_DIR "/materials.json");
  }
  auto window = Window::create(WindowDesc{.vsync = false});
  if (!window) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  {
    Engine engine(EngineDesc{.headless = false});
    engine.addModule<OverlayList>();
    engine.addModule<OverlayFiller>();
    Renderer& renderer = engine.addModule<Renderer>(*window.value(), RendererDesc{.msaaOnSoftwareGl = state.range(1) != 0});
    const int tiles = static_cast<int>(state.range(0));
    engine.scenes().registerScene("Track", [tiles](Scene& s) {
      buildTrack(s, tiles);
      return Status{};
    });
    if (Status st = engine.scenes().loadNow("Track"); !st) {
      state.SkipWithError(st.error().c_str());
      return;
    }
    engine.run(60, 1.0f / 60.0f);  // warm up: particles reach their steady count, glyphs cached
    long long drawCalls = 0, particles = 0;
    for (auto _ : state) {
      engine.step(1.0f / 60.0f);
      drawCalls += renderer.stats().drawCalls;
      particles += renderer.stats().particles;
    }
    // QF_BENCH_SCREENSHOT=folder keeps the last frame of each case, to look at.
    if (const char* dir = std::getenv("QF_BENCH_SCREENSHOT"))
      (void)renderer.saveScreenshot(std::filesystem::path(dir) / (std::to_string(tiles) + "-tiles.png"));
    const double n = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = static_cast<double>(drawCalls) / n;
    state.counters["particles"] = static_cast<double>(particles) / n;
    state.counters["sprites"] = 2.0 * static_cast<double>(tiles);
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  }
}

}  // namespace

// Arguments: tiles, and 1 to force multisampling on a software rasterizer. 1,600 tiles with the
// default settings (no multisampling on software GL) is the budget case; the other tile counts show that draw calls stay flat, and the
// last line what forcing 4x multisampling on the software rasterizer would cost.
BENCHMARK(runTrack)->Args({200, 0})->Args({1600, 0})->Args({6400, 0})->Args({1600, 1})->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();
