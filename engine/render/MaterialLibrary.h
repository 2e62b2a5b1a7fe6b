#pragma once
// MaterialLibrary: the named materials of the game, loaded from assets/materials.json.
//
// File format (colours as 0-255 channel values, stored as value/255; alpha defaults to 255):
//   { "materials": [
//       { "name": "skyMat", "color": [73, 216, 255], "lit": false },
//       { "name": "glassMat", "color": [255, 255, 255, 120], "transparent": true } ] }
// Optional keys: "transparent" (false), "lit" (true). Unknown keys are errors, so a typo does
// not silently give a default.
//
// One library serves the whole process (MaterialLibrary::global()): materials are assets, and a
// colour the game writes to a shared material stays written across scene reloads, as the game
// expects of its shared materials. Scene files reach it through the "material" resource kind.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Material.h"

namespace qf {

class MaterialLibrary {
 public:
  /// The process-wide library.
  static MaterialLibrary& global();

  /// Adds the materials of a JSON file; a material with a taken name replaces the old one's
  /// settings in place (holders keep the same object). On any error nothing is added and the
  /// error names the file, the JSON pointer and what was expected.
  [[nodiscard]] Status loadFile(const std::filesystem::path& path);
  /// Same as loadFile for text already in memory; `origin` names it in errors.
  [[nodiscard]] Status loadText(std::string_view json, std::string_view origin);

  /// Adds (or updates in place) a material; returns the library's object.
  MaterialPtr add(const Material& material);
  /// The material named `name`, or nullptr.
  [[nodiscard]] MaterialPtr find(std::string_view name) const;
  /// Names of every material, sorted.
  [[nodiscard]] std::vector<std::string> names() const;
  /// Removes every material (tests).
  void clear() { byName_.clear(); }

 private:
  std::map<std::string, MaterialPtr, std::less<>> byName_;
};

}  // namespace qf
