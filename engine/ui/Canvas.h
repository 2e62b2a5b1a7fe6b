#pragma once
// Canvas: the root of a screen UI. Everything under it is laid out in canvas units, a virtual
// screen of `referenceResolution` (1080 x 1920, portrait) scaled to the real frame, so a layout
// made for one phone fits every other one.
//
// The canvas keeps its own object at the origin with a uniform scale of scaleFactor() pixels per
// canvas unit, so the world positions of objects under it are screen pixels (origin bottom
// left, y up): moving a UI object to a pointer position puts it under the finger. A Canvas
// belongs on a top-level object.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Schema.h"

namespace qf {

class Canvas final : public Component {
 public:
  /// The virtual screen the layout is made for, canvas units.
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  /// 0: the canvas width always equals the reference width (height follows the aspect ratio);
  /// 1: the height does; in between, a logarithmic blend. Clamped to 0..1 when used.
  float matchWidthOrHeight = 0.0f;
  /// Canvases draw in increasing order (later ones cover earlier ones and take pointer presses
  /// first); equal orders draw in creation order.
  int sortOrder = 0;

  /// Pixels per canvas unit for a frame of `screen` pixels (1 for a degenerate size).
  [[nodiscard]] float scaleFactorFor(glm::vec2 screen) const;
  /// Pixels per canvas unit for the current frame (the UI module's screen size; the reference
  /// resolution when the canvas is not in a running scene).
  [[nodiscard]] float scaleFactor() const;
  /// The frame size in pixels this canvas lays out for.
  [[nodiscard]] glm::vec2 screenSize() const;
  /// The canvas rect size in canvas units (screen size / scale factor).
  [[nodiscard]] glm::vec2 size() const;

  /// Puts the canvas object at the origin with the current scale factor (done by the UI module
  /// every frame; call it after changing the fields to see the effect at once).
  void applyScale();

  /// Fields for scene files.
  static void describe(SchemaBuilder<Canvas>& s);

 protected:
  /// Joins the UI module's canvases and applies the scale.
  void onEnable() override;

 private:
  bool warnedNoModule_ = false;
};

}  // namespace qf
