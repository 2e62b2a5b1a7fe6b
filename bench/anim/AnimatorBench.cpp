// Animation benchmark: a track's worth of tiles (1,344, the tile count of a level) each carrying
// the tile's painting animator (disabled until painted), of which a band of 200 is playing at
// once, as when the painter sweeps a wide track. One iteration is one engine frame at 60 fps
// (the animator pass, with curve sampling on children and sprite alpha through the Schema).
// Also measures copying the tile template with its animator, which the level build does 1,344
// times. No budget is set for these; they show the player's cost next to the frame's 16.7 ms.
#include <benchmark/benchmark.h>

#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace qf;

constexpr int kTiles = 1344;
constexpr int kPlaying = 200;

struct TileStub : Behaviour {
  int removed = 0;
  void removeAnimation() { ++removed; }
  static void describe(SchemaBuilder<TileStub>& s) { s.op("removeAnimation", &TileStub::removeAnimation); }
};

void buildTemplate(GameObject& tile) {
  GameObject& splash = tile.scene().createObject("Splash", &tile);
  splash.addComponent<SpriteRenderer>();
  splash.setActive(false);
  tile.addComponent<TileStub>();
  Animator& a = tile.addComponent<Animator>();
  a.setEnabled(false);
  AnimState idle;
  idle.name = "Idle";
  AnimState paint;
  paint.name = "Paint";
  paint.clip.length = 0.4f;
  paint.clip.loop = true;  // keeps the band playing for the whole benchmark
  AnimCurve show{.path = "Splash", .property = AnimProperty::Active, .interpolation = AnimInterpolation::Step};
  show.keys = {{.time = 0.0f, .value = 1.0f}};
  AnimCurve grow{.path = "Splash", .property = AnimProperty::Scale};
  grow.keys = {{.time = 0.0f, .vector = {0.3f, 0.3f, 1.0f}}, {.time = 0.35f, .vector = {1.3f, 1.3f, 1.0f}}};
  AnimCurve fade{.path = "Splash", .property = AnimProperty::Alpha, .component = "SpriteRenderer"};
  fade.keys = {{.time = 0.0f, .value = 0.8f}, {.time = 0.35f, .value = 0.0f}};
  paint.clip.curves = {show, grow, fade};
  paint.clip.events = {{.time = 0.4f, .operation = "removeAnimation"}};
  a.states = {idle, paint};
  a.transitions = {AnimTransition{.from = "Idle", .to = "Paint", .conditions = {{.flag = "isCenter"}}}};
}

void registerAll() {
  registerAnimTypes();
  registerRenderTypes();
  TypeRegistry::global().add<TileStub>("BenchTileStub");
}

void BM_AnimatorFrame(benchmark::State& state) {
  registerAll();
  Scene library("Templates");
  GameObject& tpl = library.createObject("Plaque");
  buildTemplate(tpl);
  Engine engine;
  engine.addModule<AnimModule>();
  std::vector<GameObject*> tiles;
  engine.scenes().registerScene("Bench", [&](Scene& s) {
    for (int i = 0; i < kTiles; ++i) tiles.push_back(&s.instantiate(tpl, nullptr));
    return Status{};
  });
  if (!engine.scenes().loadNow("Bench").ok()) {
    state.SkipWithError("scene did not load");
    return;
  }
  for (int i = 0; i < kPlaying; ++i) {
    Animator& a = *tiles[static_cast<std::size_t>(i)]->getComponent<Animator>();
    a.setEnabled(true);
    a.setBool("isCenter", true);
  }
  for (auto _ : state) engine.step(1.0f / 60.0f);
  state.counters["playing"] = kPlaying;
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

void BM_CopyTileWithAnimator(benchmark::State& state) {
  registerAll();
  Scene library("Templates");
  GameObject& tpl = library.createObject("Plaque");
  buildTemplate(tpl);
  Engine engine;
  engine.addModule<AnimModule>();
  engine.scenes().registerScene("Bench", [](Scene&) { return Status{}; });
  if (!engine.scenes().loadNow("Bench").ok()) {
    state.SkipWithError("scene did not load");
    return;
  }
  for (auto _ : state) {
    GameObject& copy = engine.scene().instantiate(tpl, nullptr);
    benchmark::DoNotOptimize(&copy);
    state.PauseTiming();
    engine.scene().destroy(copy);
    engine.step(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyTileWithAnimator)->Unit(benchmark::kMicrosecond);

}  // namespace
