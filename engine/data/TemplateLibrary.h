#pragma once
// TemplateLibrary: every template of the game, read once into a dormant scene.
//
// Each assets/templates/NAME.json is parsed, checked and built a single time at start-up; scenes
// and behaviours then copy templates from memory with Scene::instantiate, never touching the
// files again (a scene may copy one template thousands of times in one frame).
// Templates may refer to one another ("template:Gem") and to their own objects by paths
// relative to their root. The library must outlive every scene holding references into it.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Scene.h"
#include "engine/data/JsonFile.h"

namespace qf {

class GameObject;

/// One template document given from memory (tests, tools).
struct TemplateSource {
  std::string name;     // how scene files refer to it: "template:NAME"
  std::string display;  // file name for error messages
  Json document;
};

class TemplateLibrary {
 public:
  /// Reads every *.json of `dir` (a missing folder gives an empty library). All or nothing:
  /// the first bad file fails the whole library with "FILE /pointer: what was expected".
  /// `assetsDir` only shapes the file names shown in errors.
  [[nodiscard]] static Result<std::unique_ptr<TemplateLibrary>> load(const std::filesystem::path& dir,
                                                                     const std::filesystem::path& assetsDir);
  /// Builds the library from documents already in memory; same checks as load().
  [[nodiscard]] static Result<std::unique_ptr<TemplateLibrary>> fromSources(std::vector<TemplateSource> sources);

  TemplateLibrary(const TemplateLibrary&) = delete;
  TemplateLibrary& operator=(const TemplateLibrary&) = delete;

  /// Root object of template `name`, or nullptr.
  [[nodiscard]] GameObject* find(std::string_view name) const;
  /// Name of the template whose root is `root`, or "" when `root` is not one.
  [[nodiscard]] std::string_view nameOf(const GameObject& root) const;
  /// "template:NAME" or "template:NAME/child/path" for an object of this library, "" otherwise.
  [[nodiscard]] std::string referenceTo(const GameObject& object) const;
  /// Template names, sorted.
  [[nodiscard]] std::vector<std::string> names() const;
  /// The dormant scene holding the templates.
  [[nodiscard]] const Scene& scene() const { return scene_; }

 private:
  TemplateLibrary() = default;

  Scene scene_{"templates"};
  std::map<std::string, GameObject*, std::less<>> byName_;
  std::map<const GameObject*, std::string> nameByRoot_;
};

}  // namespace qf
