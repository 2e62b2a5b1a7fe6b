#pragma once
// One raw pointer sample handed to the UI module (by the input layer, scripted playback or a
// test), before it is routed to an object.

#include <cstdint>

#include <glm/vec2.hpp>

namespace qf {

/// What the pointer did.
enum class PointerPhase : std::uint8_t { Down, Drag, Up };

struct PointerInput {
  /// Press, drag or release.
  PointerPhase phase = PointerPhase::Down;
  /// Screen pixels of the drawn frame, origin at the bottom left, y up.
  glm::vec2 position{0.0f};
  /// 0 for the mouse or the first finger.
  int pointerId = 0;
};

}  // namespace qf
