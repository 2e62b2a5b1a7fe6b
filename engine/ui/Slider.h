#pragma once
// Slider: a value from 0 to 1 shown as a bar (the level progress, the upgrade progress). A
// display only: it takes no pointer input.

#include "engine/core/Schema.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace qf {

class Slider : public Graphic {
 public:
  Slider() : Graphic(false) { color = Color{0.2f, 0.8f, 0.3f, 1.0f}; }

  /// The bar's empty part, under the fill (`color` is the fill).
  Color backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};
  /// Outline of the bar.
  ImageShape shape = ImageShape::Rounded;
  /// Corner radius for Rounded, canvas units.
  float cornerRadius = 16.0f;

  /// The value, always within 0..1.
  [[nodiscard]] float value() const;
  /// Sets the value, clamped to 0..1 (NaN counts as 0).
  void setValue(float v);

  /// The background rect, then the fill over `value` of its width.
  void draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const override;

  /// Fields ("value" clamped on read) and "setValue" for scene files.
  static void describe(SchemaBuilder<Slider>& s);

 private:
  float value_ = 0.0f;  // scene files write it unclamped; value() clamps on read
};

}  // namespace qf
