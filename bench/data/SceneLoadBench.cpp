// Loading a scene file of many objects: reading and checking the file, then creating its objects
// in a live scene. Each object has a transform and one component with a few fields, as a
// designer's scene of props would. Time per object must not grow with the scene (the budget: a
// 200,000-object scene in under 1 s).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"

namespace {

struct BenchProp : qf::Component {
  std::string mesh = "cube";
  float height = 1.0f;
  bool visible = true;
  static void describe(qf::SchemaBuilder<BenchProp>& s) {
    s.field("mesh", &BenchProp::mesh).field("height", &BenchProp::height).field("visible", &BenchProp::visible);
  }
};

// A scene file of `count` props in a grid, written once per size into the temporary folder.
std::filesystem::path sceneFile(int count) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("qf-bench-scene-" + std::to_string(count) + ".json");
  std::ofstream out(file);
  out << "{\"objects\": [";
  for (int i = 0; i < count; ++i) {
    out << (i ? ",\n" : "\n") << "{\"name\": \"prop" << i << "\", \"transform\": {\"position\": [" << i % 100 << ", 0, " << i / 100
        << "]}, \"components\": [{\"type\": \"BenchProp\", \"fields\": {\"mesh\": \"cube\", \"height\": 2.5}}]}";
  }
  out << "\n]}\n";
  return file;
}

void BM_LoadScene(benchmark::State& state) {
  qf::TypeRegistry::global().add<BenchProp>("BenchProp");
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path file = sceneFile(count);
  auto library = qf::TemplateLibrary::fromSources({});
  if (!library) {
    state.SkipWithError(library.error().c_str());
    return;
  }
  const std::shared_ptr<const qf::TemplateLibrary> templates = std::move(library.value());
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<qf::Engine>();
    const qf::SceneLoader loader(file.parent_path(), templates);  // a fresh loader reads the file again
    state.ResumeTiming();
    qf::Result<qf::SceneBuilder> builder = loader.prepareFile(file);
    if (!builder) {
      state.SkipWithError(builder.error().c_str());
      break;
    }
    engine->scenes().registerScene("Props", std::move(builder.value()));
    if (!engine->scenes().loadNow("Props").ok()) {
      state.SkipWithError("the scene did not load");
      break;
    }
    state.PauseTiming();
    if (engine->scene().rootObjects().size() != static_cast<std::size_t>(count)) state.SkipWithError("objects missing");
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove(file);
}
BENCHMARK(BM_LoadScene)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
