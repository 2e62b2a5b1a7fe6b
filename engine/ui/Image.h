#pragma once
// Image: a coloured rectangle, rounded rectangle or circle, optionally filled only part way
// across (a gauge: the ink level, the throw power).

#include <cstdint>

#include "engine/core/Schema.h"
#include "engine/render/OverlayList.h"
#include "engine/ui/Graphic.h"

namespace qf {

/// Outline of an image.
enum class ImageShape : std::uint8_t { Plain, Rounded, Circle, Diamond };
/// Side a partly filled image fills from (Bottom and Top for an upright gauge).
enum class ImageFillOrigin : std::uint8_t { Left, Right, Bottom, Top };

/// The overlay outline that draws `shape` (images and sliders alike).
[[nodiscard]] OverlayShape toOverlayShape(ImageShape shape);

class Image : public Graphic {
 public:
  /// Outline drawn (pointer hits still use the whole rect).
  ImageShape shape = ImageShape::Plain;
  /// Corner radius for Rounded, canvas units.
  float cornerRadius = 16.0f;
  /// Side the fill grows from.
  ImageFillOrigin fillOrigin = ImageFillOrigin::Left;

  /// The fill fraction shown, always within 0..1 (1: whole image), from `fillOrigin`.
  [[nodiscard]] float fillAmount() const;
  /// Sets the fill fraction, clamped to 0..1 (NaN counts as 0): a gauge shows at most full and
  /// at least empty whatever value it is fed.
  void setFillAmount(float amount);

  /// One overlay rect with the shape, colour and fill.
  void draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const override;

  /// Fields ("fillAmount" clamped on read) and "setFillAmount" for scene files.
  static void describe(SchemaBuilder<Image>& s);

 private:
  float fillAmount_ = 1.0f;  // scene files write it unclamped; fillAmount() clamps on read
};

}  // namespace qf

QF_ENUM_NAMES(qf::ImageShape, "Plain", "Rounded", "Circle", "Diamond");
QF_ENUM_NAMES(qf::ImageFillOrigin, "Left", "Right", "Bottom", "Top");
