#include "engine/core/SceneManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace qf {

SceneManager::SceneManager(Engine& engine) : engine_(engine), current_(std::make_unique<Scene>(engine, "")) {}

SceneManager::~SceneManager() = default;

void SceneManager::shutdown() {
  if (!current_) return;
  engine_.forEachModule([this](EngineModule& m) { m.sceneUnloading(*current_); });
  current_.reset();
}

void SceneManager::registerScene(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

void SceneManager::load(std::string name) { pending_ = std::move(name); }

Result<SceneBuilder> SceneManager::builderFor(std::string_view name) const {
  if (auto it = builders_.find(name); it != builders_.end()) return it->second;
  if (source_) return source_(name);
  return Error{"no scene named \"" + std::string(name) + "\""};
}

Status SceneManager::loadNow(std::string_view name) {
  Result<SceneBuilder> builder = builderFor(name);
  if (!builder) return Error{builder.error()};

  // The old scene goes first: its objects are gone (and their handles null) before the new
  // scene's objects wake, as a player expects of a reload.
  engine_.forEachModule([this](EngineModule& m) { m.sceneUnloading(*current_); });
  current_.reset();
  current_ = std::make_unique<Scene>(engine_, std::string(name));
  Status built;
  {
    Scene::BuildScope scope(*current_);
    built = builder.value()(*current_);
    if (!built) {
      // Never leave a half-built scene: discard it before anything in it wakes.
      current_.reset();
      current_ = std::make_unique<Scene>(engine_, "");
      return built;
    }
  }
  ++loadCount_;
  engine_.forEachModule([this](EngineModule& m) { m.sceneLoaded(*current_); });
  return {};
}

void SceneManager::applyPending() {
  if (pending_.empty()) return;
  std::string name = std::move(pending_);
  pending_.clear();
  if (Status s = loadNow(name); !s) {
    spdlog::error("{}", s.error());
    engine_.requestQuit(2);
  }
}

}  // namespace qf
