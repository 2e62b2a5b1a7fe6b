#pragma once
// MeshRenderer: draws a mesh with a material at its object's transform.
//
// Materials are shared by default: the renderer holds the material its scene file or template
// named, the same object as every other renderer naming it. Writing through material() first
// gives this renderer its own copy (later writes keep going to that copy); sharedMaterial()
// writes the shared one, recolouring every holder; setSharedMaterial(other.sharedMaterialPtr())
// makes this renderer draw with another renderer's material, sharing it. Switching the
// component off (setEnabled(false)) hides the mesh.

#include "engine/core/Component.h"
#include "engine/core/Schema.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace qf {

template <class T>
class DrawableList;

class MeshRenderer final : public Component {
 public:
  MeshRenderer() = default;
  /// A copy shares the source's material (its own copy, if it had one, is shared too: the copy
  /// makes an instance of its own on its first material() call).
  MeshRenderer(const MeshRenderer& other);

  /// The mesh drawn (null: nothing drawn).
  MeshPtr mesh;
  /// For see-through materials: drawn after every see-through thing of a lower order, like a
  /// sprite's sortingOrder (a shadow over the splashes under it). Opaque meshes ignore it.
  int sortingOrder = 0;

  /// This renderer's own material, copied from the shared one on the first call; with no
  /// material at all a new white one is made. Write its colour to recolour this renderer only.
  Material& material();
  /// The material drawn with (possibly shared); nullptr when none is set.
  [[nodiscard]] Material* sharedMaterial() const { return material_.get(); }
  /// The material drawn with, as a handle to share with other renderers.
  [[nodiscard]] const MaterialPtr& sharedMaterialPtr() const { return material_; }
  /// Draws with `material` (shared with whoever else holds it); the next material() call copies it.
  void setSharedMaterial(MaterialPtr material);
  /// True once material() gave this renderer a copy it alone owns.
  [[nodiscard]] bool hasOwnMaterial() const { return material_ != nullptr && material_.get() == ownInstance_; }

  static void describe(SchemaBuilder<MeshRenderer>& s);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class DrawableList<MeshRenderer>;
  MaterialPtr material_;
  const Material* ownInstance_ = nullptr;  // the copy material() made, while it is still in use
  int renderSlot_ = -1;
};

}  // namespace qf
