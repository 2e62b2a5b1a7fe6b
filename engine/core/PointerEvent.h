#pragma once
// Data of a pointer press, drag or release, passed to behaviour hooks. Transient: read it inside
// the hook, never store a pointer to it.

#include <glm/vec2.hpp>

namespace qf {

struct PointerEvent {
  /// Position in screen pixels, origin at the bottom left, y up.
  glm::vec2 position{0.0f};
  /// Position where the press began.
  glm::vec2 pressPosition{0.0f};
  /// Movement since the previous event of this pointer, in pixels.
  glm::vec2 delta{0.0f};
  /// Pointer identity (0 for the mouse or the first finger).
  int pointerId = 0;
};

}  // namespace qf
