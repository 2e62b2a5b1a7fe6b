#pragma once
// SceneLoader: builds live scenes from assets/scenes/NAME.json.
//
// Installed as the SceneManager's source, it answers every scene name without a registered
// builder. Asked for a name, it reads and checks the whole file first (types, fields, values,
// references, templates) and only then hands the SceneManager a builder that creates the
// objects, so a bad file is reported before the current scene is unloaded and never half-loads.
//
// The checked plan of each file is kept for the next load of that file (the game reloads its
// scene on every restart): as long as the file's last-write time and size are unchanged it is
// not read again. A file that changed is read and checked again, and a file that fails loses
// its kept plan, so an edit shows on the next load and an error is never hidden by an old plan.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/core/SceneManager.h"

namespace qf {

class Engine;
class ObjectPlan;
class TemplateLibrary;

class SceneLoader {
 public:
  /// Scenes come from `assetsDir`/scenes; "template:" references go to `library`.
  SceneLoader(std::filesystem::path assetsDir, std::shared_ptr<const TemplateLibrary> library);

  /// Plays `file` whenever scene `name` is asked for (a designer's `--scene FILE`).
  void overrideScene(std::string name, std::filesystem::path file);

  /// Reads and checks the file of scene `name` (its override, or assets/scenes/NAME.json) and
  /// returns the builder that creates its objects. Errors: "FILE /pointer: what was expected".
  /// An unchanged file (same last-write time and size as at its last successful prepare) is
  /// not read again: its kept plan builds the same scene. Not thread-safe (the frame loop's).
  [[nodiscard]] Result<SceneBuilder> prepare(std::string_view name) const;
  /// Reads and checks one scene file; as prepare().
  [[nodiscard]] Result<SceneBuilder> prepareFile(const std::filesystem::path& file) const;

  [[nodiscard]] const TemplateLibrary& library() const { return *library_; }
  [[nodiscard]] const std::filesystem::path& assetsDir() const { return assetsDir_; }

 private:
  std::filesystem::path assetsDir_;
  std::shared_ptr<const TemplateLibrary> library_;
  std::map<std::string, std::filesystem::path, std::less<>> overrides_;

  // The checked plan of a scene file, with the file's state when it was read.
  struct Prepared {
    std::filesystem::file_time_type writeTime;
    std::uintmax_t size = 0;
    std::shared_ptr<const ObjectPlan> plan;
  };
  // One entry per scene file path, for files whose last prepare succeeded. A cache of what the
  // files say: prepare() stays const.
  mutable std::map<std::filesystem::path, Prepared> prepared_;
};

/// Loads the template library from `assetsDir`/templates and installs a SceneLoader as the
/// engine's scene source. Fails with the first bad template; returns the loader (the engine
/// keeps it alive too) so callers can add overrides and reach the library.
[[nodiscard]] Result<std::shared_ptr<SceneLoader>> installSceneFiles(Engine& engine, const std::filesystem::path& assetsDir);

}  // namespace qf
