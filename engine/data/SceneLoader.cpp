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

Result<SceneBuilder> SceneLoader::prepareFile(const std::filesystem::path& file) const {
  const std::string display = displayPath(file, assetsDir_);
  Result<Json> doc = readJsonFile(file, display);
  if (!doc) return Error{doc.error()};
  auto plan = std::make_shared<ObjectPlan>(library_.get());
  if (Status s = plan->addScene(doc.value(), display); !s) return Error{s.error()};
  if (Status s = plan->resolve(); !s) return Error{s.error()};
  // A plan's staged components move into the scene: it builds one scene only.
  auto built = std::make_shared<bool>(false);
  return SceneBuilder([plan, built, display](Scene& scene) -> Status {
    if (*built) return Error{display + ": this prepared scene was built already"};
    *built = true;
    plan->create(scene);
    return {};
  });
}

Result<std::shared_ptr<SceneLoader>> installSceneFiles(Engine& engine, const std::filesystem::path& assetsDir) {
  Result<std::unique_ptr<TemplateLibrary>> lib = TemplateLibrary::load(assetsDir / "templates", assetsDir);
  if (!lib) return Error{lib.error()};
  auto loader = std::make_shared<SceneLoader>(assetsDir, std::shared_ptr<const TemplateLibrary>(std::move(lib.value())));
  engine.scenes().setSource([loader](std::string_view name) { return loader->prepare(name); });
  return loader;
}

}  // namespace qf
