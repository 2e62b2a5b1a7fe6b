#pragma once
// TextMesh: a text label placed in the 3D scene (multiplier gates, floating "+1" points).
//
// The text lies in its object's x-y plane, reading left to right along +x when seen from -z
// (from a camera looking along +z), centred vertically on the object and placed horizontally by
// `align`. `size` is the line height in world units before the transform's scale. Lines split
// at '\n'. Drawn unlit and blended, after the other see-through objects.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Schema.h"
#include "engine/render/OverlayList.h"

namespace qf {

template <class T>
class DrawableList;

class TextMesh final : public Component {
 public:
  TextMesh() = default;
  TextMesh(const TextMesh& other)
      : Component(other), text(other.text), color(other.color), size(other.size), align(other.align), bold(other.bold) {}

  /// UTF-8 text shown.
  std::string text;
  Color color{};
  /// Line height in world units.
  float size = 1.0f;
  /// Which end of the text sits on the object (Center: the middle).
  TextAlign align = TextAlign::Center;
  bool bold = true;

  static void describe(SchemaBuilder<TextMesh>& s);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class DrawableList<TextMesh>;
  int renderSlot_ = -1;
};

}  // namespace qf
