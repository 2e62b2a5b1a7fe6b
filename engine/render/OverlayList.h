#pragma once
// OverlayList: the 2D picture drawn over the 3D scene each frame (the UI layer's output).
//
// The UI module rebuilds the list every frame; the renderer draws it after the scene, in the
// order the commands were added (painter's order: later commands cover earlier ones), with
// alpha blending and no depth test. Coordinates are screen pixels of the drawn frame, origin at
// the bottom left, y up -- the same space as PointerEvent positions -- so hit tests and drawing
// agree on high-DPI screens too.
//
// It is an EngineModule so that headless runs hold one as well: the UI fills it the same way and
// nobody draws it. The list clears itself in beginFrame; fill it after that, and before the
// Renderer's afterLateUpdate (add the UI module to the engine before the Renderer, or fill it in
// a behaviour's lateUpdate).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Schema.h"

namespace qf {

/// Outline of an overlay rectangle.
enum class OverlayShape : std::uint8_t {
  Plain,    ///< a sharp-cornered rectangle
  Rounded,  ///< corners rounded by OverlayRect::cornerRadius pixels
  Circle,   ///< the ellipse inscribed in the rectangle (a circle when it is square)
  Diamond,  ///< the rhombus inscribed in the rectangle (a gem's outline when it is tall)
};

/// Side a partly filled rectangle fills from (Bottom and Top fill an upright gauge).
enum class FillOrigin : std::uint8_t { Left, Right, Bottom, Top };

/// Horizontal placement of text inside its box.
enum class TextAlign : std::uint8_t { Left, Center, Right };
/// Vertical placement of text inside its box.
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };

/// A filled rectangle, rounded rectangle or ellipse.
struct OverlayRect {
  /// Bottom-left and top-right corners, screen pixels (y up). An empty or inverted box draws nothing.
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  /// Fill colour; alpha blends with what is below.
  Color color{};
  OverlayShape shape = OverlayShape::Plain;
  /// Corner radius in pixels for Rounded (clamped to half the shorter side).
  float cornerRadius = 0.0f;
  /// Fill fraction 0..1: only that part of the shape, from `fillOrigin`, is drawn (a gauge);
  /// the shape's outline stays the whole rectangle's. Values outside 0..1 are clamped.
  float fill = 1.0f;
  FillOrigin fillOrigin = FillOrigin::Left;
};

/// A line (or lines, split at '\n') of text placed in a box.
struct OverlayText {
  /// UTF-8 text. Glyphs the font lacks draw as the font's missing-glyph box.
  std::string text;
  /// The box the text is aligned in, screen pixels (y up). Text is not clipped or wrapped; with
  /// `shrinkToFit` a text too wide or too tall for the box is drawn smaller until it fits.
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  /// Font size in pixels (the em size, as text styles give it; lines are about 1.17 x this apart).
  float fontSize = 24.0f;
  bool bold = false;
  Color color{};
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  /// Outline thickness in pixels (0: none), drawn under the text in `outlineColor`.
  float outlineWidth = 0.0f;
  Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool shrinkToFit = false;
};

/// One overlay command.
using OverlayCommand = std::variant<OverlayRect, OverlayText>;

class OverlayList : public EngineModule {
 public:
  /// Adds a rectangle on top of everything added before.
  void addRect(const OverlayRect& rect) { commands_.emplace_back(rect); }
  /// Adds text on top of everything added before.
  void addText(OverlayText text) { commands_.emplace_back(std::move(text)); }
  /// Removes every command.
  void clear() { commands_.clear(); }

  /// The commands in drawing order.
  [[nodiscard]] const std::vector<OverlayCommand>& commands() const { return commands_; }

  /// Size in pixels of the frame the overlay is drawn on (see FrameSize.h: the render resolution
  /// the game asked for, else the window's drawable size, else the Display's virtual screen,
  /// 432 x 936 by default). Updated at the start of every frame.
  [[nodiscard]] glm::vec2 screenSize() const { return screenSize_; }
  /// Overrides the frame size until the next frame starts (tests). Sizes below one pixel are ignored.
  void setScreenSize(glm::vec2 size) {
    if (size.x >= 1.0f && size.y >= 1.0f) screenSize_ = size;
  }

  /// Starts the frame's list empty and takes the frame size of this frame.
  void beginFrame(Engine& engine) override;

 private:
  std::vector<OverlayCommand> commands_;
  glm::vec2 screenSize_{432.0f, 936.0f};
};

}  // namespace qf

// Names for scene files (component fields of these types load as text).
QF_ENUM_NAMES(qf::OverlayShape, "Plain", "Rounded", "Circle");
QF_ENUM_NAMES(qf::FillOrigin, "Left", "Right");
QF_ENUM_NAMES(qf::TextAlign, "Left", "Center", "Right");
QF_ENUM_NAMES(qf::TextVAlign, "Top", "Middle", "Bottom");
