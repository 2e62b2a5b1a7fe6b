#pragma once
// AnimBindings: how Color and Alpha curves reach colours that are not a plain Color field.
//
// By default a Color curve writes the component's Color field named by the curve (through the
// Schema), which covers labels, images and sprites. A component whose colour lives elsewhere
// (a mesh renderer's material colour, reached through its API so it gets its own material
// copy) registers a binding for its type name; the binding is used instead of the field.
// Registration happens at start-up, next to the type registration of the layer that owns the
// component type, so the animation player never depends on those layers.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Color.h"

namespace qf {

class Component;

/// Reads and writes one colour of a component.
struct ColorBinding {
  /// Reads the colour.
  std::function<Color(Component&)> get;
  /// Writes the colour.
  std::function<void(Component&, const Color&)> set;
};

class AnimBindings {
 public:
  /// The process-wide table (filled at start-up; read afterwards).
  static AnimBindings& global();

  /// Uses `binding` for Color and Alpha curves on components of registered type `typeName`
  /// (replaces an earlier binding of that name). Both functions must be set.
  void addColor(std::string typeName, ColorBinding binding);
  /// The binding of a type name, or nullptr.
  [[nodiscard]] const ColorBinding* color(std::string_view typeName) const;

 private:
  std::map<std::string, ColorBinding, std::less<>> colors_;
};

}  // namespace qf
