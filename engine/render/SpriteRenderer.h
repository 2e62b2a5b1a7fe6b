#pragma once
// SpriteRenderer: a flat coloured rectangle in the scene, or a textured one (soft discs, rounded
// panels nine-sliced to any size).
//
// The sprite lies in its object's x-y plane, centred on it, facing -z, and is visible from both
// sides; `size` is in world units before the transform's scale. It is unlit (its colour shows as
// it is, apart from fog). Opaque sprites (alpha 1) are drawn with the opaque objects; see-through
// ones are blended back to front, ordered first by `sortingOrder` (higher draws later, on top),
// then by distance. Switching the component off hides the sprite without destroying it.

#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Schema.h"
#include "engine/render/Texture.h"

namespace qf {

template <class T>
class DrawableList;

class SpriteRenderer : public Component {
 public:
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer& other)
      : Component(other),
        color(other.color),
        size(other.size),
        sortingOrder(other.sortingOrder),
        texture(other.texture),
        sliceBorder(other.sliceBorder) {}

  /// Tint of the sprite; alpha below 1 blends it over what is behind.
  Color color{};
  /// Width and height in world units (before the transform's scale).
  glm::vec2 size{1.0f, 1.0f};
  /// Among see-through sprites, higher orders draw on top of lower ones whatever the distance.
  int sortingOrder = 0;
  /// Drawn with this texture (tinted by `color`); a textured sprite always blends, as its
  /// texture's edges are soft. Null: a plain rectangle.
  TexturePtr texture;
  /// Nine-slicing: the texture's border (its sliceFraction) keeps this size in world units at
  /// each side, only the middle stretches (rounded corners stay round on any size). 0: stretched.
  float sliceBorder = 0.0f;

  static void describe(SchemaBuilder<SpriteRenderer>& s);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class DrawableList<SpriteRenderer>;
  int renderSlot_ = -1;
};

}  // namespace qf
