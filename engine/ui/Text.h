#pragma once
// Text: a screen label (score, level number, "+1" points, ratings) drawn with the DejaVu font by
// the renderer's overlay. Not a pointer target unless asked, so labels over a touch area never
// swallow presses.

#include <cstdint>
#include <string>

#include "engine/core/Schema.h"
#include "engine/ui/Graphic.h"

namespace qf {

/// Horizontal placement of a label's text in its rect.
enum class HorizontalAlign : std::uint8_t { Left, Center, Right };
/// Vertical placement of a label's text in its rect.
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  Text() : Graphic(false) {}

  /// Line height in canvas units.
  float fontSize = 64.0f;
  /// Draws with the bold DejaVu face.
  bool bold = false;
  /// Horizontal placement in the rect.
  HorizontalAlign alignment = HorizontalAlign::Center;
  /// Vertical placement in the rect.
  VerticalAlign verticalAlignment = VerticalAlign::Middle;
  /// Draws an outline of `outlineWidth` canvas units in `outlineColor` under the glyphs.
  bool outline = false;
  /// Outline thickness, canvas units.
  float outlineWidth = 4.0f;
  /// Outline colour.
  Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  /// Draws a text too big for its rect smaller, so that it fits (never clipped or overflowing).
  bool shrinkToFit = true;

  /// The shown text (UTF-8).
  [[nodiscard]] const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

  /// One overlay text in the rect (nothing for empty text).
  void draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const override;

  /// Fields and "setText" for scene files.
  static void describe(SchemaBuilder<Text>& s);

 private:
  std::string text_;
};

}  // namespace qf

QF_ENUM_NAMES(qf::HorizontalAlign, "Left", "Center", "Right");
QF_ENUM_NAMES(qf::VerticalAlign, "Top", "Middle", "Bottom");
