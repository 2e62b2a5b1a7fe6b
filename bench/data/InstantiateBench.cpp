// Copying a tile template the way the level build does: about 1,500 copies in one frame.
// The template is shaped like the game's tile (a root and three children, seven components,
// references from the root's behaviour into its children) and read from JSON once.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/TemplateLibrary.h"

namespace {

// Times two costs on an embedded JSON tile: stamping many copies of it into a scene, and building
// the template library that holds it. The describe functions tie field names in the JSON to
// members, and tileLibrary registers the four types before it hands the JSON to the library. Both
// benchmarks get their template through tileLibrary; the copying one calls it once, ahead of its
// loop, and gives each iteration a new engine so that tiles don't pile up between iterations.
struct BenchRenderer : qf::Component {
  std::string mesh = "cube";
  qf::Color color;
  bool visible = true;
  static void describe(qf::SchemaBuilder<BenchRenderer>& s) {
    s.field("mesh", &BenchRenderer::mesh).field("color", &BenchRenderer::color).field("visible", &BenchRenderer::visible);
  }
};

struct BenchCollider : qf::Component {
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  bool isTrigger = false;
  static void describe(qf::SchemaBuilder<BenchCollider>& s) {
    s.field("size", &BenchCollider::size).field("center", &BenchCollider::center).field("isTrigger", &BenchCollider::isTrigger);
  }
};

struct BenchSpin : qf::Behaviour {
  float speed = 90.0f;
  static void describe(qf::SchemaBuilder<BenchSpin>& s) { s.field("speed", &BenchSpin::speed); }
};

struct BenchTile : qf::Behaviour {
  qf::Ref<qf::GameObject> gem;
  qf::Ref<qf::GameObject> body;
  qf::Ref<BenchRenderer> bodyRenderer;
  qf::Ref<BenchCollider> trigger;
  qf::Color InitColor;
  float width = 2.0f;
  int lane = 0;
  bool isValid = false;
  // Records whether the gem reference points at an object once the tile wakes. isValid is left out
  // of describe, so it is worked out here and not read from the template.
  void awake() override { isValid = gem.get() != nullptr; }
  static void describe(qf::SchemaBuilder<BenchTile>& s) {
    s.field("gem", &BenchTile::gem)
        .field("body", &BenchTile::body)
        .field("bodyRenderer", &BenchTile::bodyRenderer)
        .field("trigger", &BenchTile::trigger)
        .field("InitColor", &BenchTile::InitColor)
        .field("width", &BenchTile::width)
        .field("lane", &BenchTile::lane);
  }
};

// References are written as child names: "Body" serves both body, which refers to the object, and
// bodyRenderer, which refers to the BenchRenderer on it.
constexpr const char* kTile = R"({
  "tag": "Plaque",
  "components": [
    {"type": "BenchTile", "fields": {"gem": "Gem", "body": "Body", "bodyRenderer": "Body", "trigger": "Trigger",
                                     "InitColor": "#40C0FF"}},
    {"type": "BenchRenderer", "fields": {"mesh": "quad"}},
    {"type": "BenchCollider", "fields": {"size": [2, 0.2, 2]}}
  ],
  "children": [
    {"name": "Body", "transform": {"position": [0, -0.1, 0]}, "components": [{"type": "BenchRenderer"}]},
    {"name": "Gem", "tag": "Diams", "transform": {"position": [0, 0.5, 0]},
     "components": [{"type": "BenchRenderer", "fields": {"mesh": "gem"}}, {"type": "BenchSpin"}]},
    {"name": "Trigger", "components": [{"type": "BenchCollider", "fields": {"isTrigger": true}}]}
  ]
})";

// Throws if the library can't be built. Registration goes to the global registry and runs again on
// every call, so adding the same type repeatedly has to be harmless.
std::unique_ptr<qf::TemplateLibrary> tileLibrary() {
  qf::TypeRegistry& r = qf::TypeRegistry::global();
  r.add<BenchRenderer>("BenchRenderer");
  r.add<BenchCollider>("BenchCollider");
  r.add<BenchSpin>("BenchSpin");
  r.add<BenchTile>("BenchTile");
  std::vector<qf::TemplateSource> sources;
  // The first string is the name later passed to find. The JSON comes from kTile, so no file is
  // read.
  sources.push_back({"Tile", "Tile.json", qf::Json::parse(kTile)});
  auto lib = qf::TemplateLibrary::fromSources(std::move(sources));
  if (!lib) throw std::runtime_error(lib.error());
  return std::move(lib.value());
}

// One level build: 1,512 tiles (6 lanes x 252 rows) under one parent, in a live scene.
void BM_InstantiateTiles(benchmark::State& state) {
  auto library = tileLibrary();
  // Refers to an object held by the library, which must therefore outlive the loop.
  const qf::GameObject& tile = *library->find("Tile");
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<qf::Engine>();
    engine->scenes().registerScene("Level", [](qf::Scene& s) {
      s.createObject("Level");
      return qf::Status{};
    });
    if (!engine->scenes().loadNow("Level").ok()) state.SkipWithError("no scene");
    qf::Scene& scene = engine->scene();
    qf::GameObject* parent = scene.find("Level");
    state.ResumeTiming();

    for (int i = 0; i < count; ++i) {
      // Six tiles per row, 2 units apart both ways: i = 13 gives column 1 and row 2, so x = 2 and
      // z = 4.
      const glm::vec3 at(static_cast<float>(i % 6) * 2.0f, 0.0f, static_cast<float>(i / 6) * 2.0f);
      benchmark::DoNotOptimize(&scene.instantiate(tile, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent));
    }

    state.PauseTiming();
    // Tears the engine down while the clock is stopped; left to the end of the scope, it would run
    // after ResumeTiming and be counted.
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InstantiateTiles)->Arg(1512)->Unit(benchmark::kMillisecond);

// Reading and checking the template file itself (done once at start-up).
void BM_LoadTileTemplate(benchmark::State& state) {
  // The returned library is a temporary, so its destruction is timed along with registration,
  // parsing and building.
  for (auto _ : state) benchmark::DoNotOptimize(tileLibrary());
}
BENCHMARK(BM_LoadTileTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
