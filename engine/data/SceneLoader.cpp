#include "engine/data/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/data/JsonFile.h"
#include "engine/data/ObjectPlan.h"
#include "engine/data/TemplateLibrary.h"

namespace qf {

SceneLoader::SceneLoader(std::filesystem::path assetsDir, std::shared_ptr<const TemplateLibrary> library)
    : assetsDir_(std::move(assetsDir)), library_(std::move(library)) {
  QF_ASSERT(library_, "a scene loader needs a template library");
}

void SceneLoader::overrideScene(std::string name, std::filesystem::path file) { overrides_[std::move(name)] = std::move(file); }

Result<SceneBuilder> SceneLoader::prepare(std::string_view name) const {
  if (auto it = overrides_.find(name); it != overrides_.end()) return prepareFile(it->second);
  return prepareFile(assetsDir_ / "scenes" / (std::string(name) + ".json"));
}

namespace {

SceneBuilder builderOf(std::shared_ptr<const ObjectPlan> plan) {
  // The plan is never changed by a build, so the builder may run any number of times.
  return [plan = std::move(plan)](Scene& scene) -> Status {
    plan->create(scene);
    return {};
  };
}

}  // namespace

Result<SceneBuilder> SceneLoader::prepareFile(const std::filesystem::path& file) const {
  // The file's state is taken before it is read: a file written in between is then kept with
  // its older state and read once more next time, never the other way round.
  std::error_code timeError;
  std::error_code sizeError;
  const std::filesystem::file_time_type writeTime = std::filesystem::last_write_time(file, timeError);
  const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
  const bool known = !timeError && !sizeError;
  auto kept = prepared_.find(file);
  if (kept != prepared_.end()) {
    if (known && kept->second.writeTime == writeTime && kept->second.size == size) return builderOf(kept->second.plan);
    // Changed or gone: whatever the file says now replaces the old plan, and a failure leaves none.
    prepared_.erase(kept);
  }

  const std::string display = displayPath(file, assetsDir_);
  Result<Json> doc = readJsonFile(file, display);
  if (!doc) return Error{doc.error()};
  auto plan = std::make_shared<ObjectPlan>(library_.get());
  if (Status s = plan->addScene(doc.value(), display); !s) return Error{s.error()};
  if (Status s = plan->resolve(); !s) return Error{s.error()};
  if (known) prepared_[file] = Prepared{writeTime, size, plan};
  return builderOf(std::move(plan));
}

Result<std::shared_ptr<SceneLoader>> installSceneFiles(Engine& engine, const std::filesystem::path& assetsDir) {
  Result<std::unique_ptr<TemplateLibrary>> lib = TemplateLibrary::load(assetsDir / "templates", assetsDir);
  if (!lib) return Error{lib.error()};
  auto loader = std::make_shared<SceneLoader>(assetsDir, std::shared_ptr<const TemplateLibrary>(std::move(lib.value())));
  engine.scenes().setSource([loader](std::string_view name) { return loader->prepare(name); });
  return loader;
}

}  // namespace qf
