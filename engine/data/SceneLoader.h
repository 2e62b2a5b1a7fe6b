#pragma once
// SceneLoader: builds live scenes from assets/scenes/NAME.json.
//
// Installed as the SceneManager's source, it answers every scene name without a registered
// builder. Asked for a name, it reads and checks the whole file first (types, fields, values,
// references, templates) and only then hands the SceneManager a builder that creates the
// objects, so a bad file is reported before the current scene is unloaded and never half-loads.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/core/SceneManager.h"

namespace qf {

class Engine;
class TemplateLibrary;

class SceneLoader {
 public:
  /// Scenes come from `assetsDir`/scenes; "template:" references go to `library`.
  SceneLoader(std::filesystem::path assetsDir, std::shared_ptr<const TemplateLibrary> library);

  /// Plays `file` whenever scene `name` is asked for (a designer's `--scene FILE`).
  void overrideScene(std::string name, std::filesystem::path file);

  /// Reads and checks the file of scene `name` (its override, or assets/scenes/NAME.json) and
  /// returns the builder that creates its objects. Errors: "FILE /pointer: what was expected".
  [[nodiscard]] Result<SceneBuilder> prepare(std::string_view name) const;
  /// Reads and checks one scene file; as prepare().
  [[nodiscard]] Result<SceneBuilder> prepareFile(const std::filesystem::path& file) const;

  [[nodiscard]] const TemplateLibrary& library() const { return *library_; }
  [[nodiscard]] const std::filesystem::path& assetsDir() const { return assetsDir_; }

 private:
  std::filesystem::path assetsDir_;
  std::shared_ptr<const TemplateLibrary> library_;
  std::map<std::string, std::filesystem::path, std::less<>> overrides_;
};

/// Loads the template library from `assetsDir`/templates and installs a SceneLoader as the
/// engine's scene source. Fails with the first bad template; returns the loader (the engine
/// keeps it alive too) so callers can add overrides and reach the library.
[[nodiscard]] Result<std::shared_ptr<SceneLoader>> installSceneFiles(Engine& engine, const std::filesystem::path& assetsDir);

}  // namespace qf
