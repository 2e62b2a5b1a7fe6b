#pragma once
// Material: how a surface looks -- a name, a colour and whether it is see-through.
//
// Materials are shared: every renderer that names "material:redWallMat" in a scene file holds
// the same Material, so writing its colour recolours all of them (the game sets the sky's colour
// per level this way). A renderer that needs a colour of its own asks for an instance copy (see
// MeshRenderer::material()). Materials are held by std::shared_ptr; the renderer reads the colour
// every frame, so a write shows in the next drawn frame.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Schema.h"

namespace qf {

class Material {
 public:
  /// Name used in scene files and dumps ("skyMat"); instance copies are named "<name> (Instance)".
  std::string name;
  /// Surface colour; its alpha is the opacity when `transparent` is set.
  Color color{};
  /// Blended and drawn back to front after the opaque objects (also when color.a < 1).
  bool transparent = false;
  /// Shaded by the sun and ambient light; unlit surfaces show their colour as it is (still fogged).
  bool lit = true;

  /// True when drawing needs blending (the flag, or a colour alpha below 1).
  [[nodiscard]] bool blends() const { return transparent || color.a < 1.0f; }
  /// A new material with the same settings, named "<name> (Instance)" (a copy of a copy keeps
  /// the one suffix).
  [[nodiscard]] std::shared_ptr<Material> makeInstance() const;
};

/// A material slot in a component field (null: none).
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace qf

/// Scene files name materials "material:<name>" (looked up in the MaterialLibrary).
template <>
struct qf::ResourceTraits<qf::MaterialPtr> {
  static constexpr std::string_view kind = "material";
};
