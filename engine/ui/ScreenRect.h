#pragma once
// A rectangle on the screen, in pixels, origin at the bottom left, y up (PointerEvent's space).

#include <glm/vec2.hpp>

namespace qf {

struct ScreenRect {
  /// Bottom-left corner, pixels.
  glm::vec2 min{0.0f};
  /// Top-right corner, pixels.
  glm::vec2 max{0.0f};

  /// Width and height in pixels (negative for an inverted rect).
  [[nodiscard]] glm::vec2 size() const { return max - min; }
  /// True when `p` lies inside or on the border (an empty or inverted rect contains nothing
  /// but its own degenerate border).
  [[nodiscard]] bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

}  // namespace qf
