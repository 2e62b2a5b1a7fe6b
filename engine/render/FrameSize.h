#pragma once
// The size of the picture the game draws, in pixels: what overlay coordinates and pointer
// positions are measured in.
//
// It is the render resolution the game asked for through the Display (a phone game renders at
// a chosen fraction of the screen), else the screen itself: the window's drawable size when a
// renderer has a window (it reports it to the Display), the Display's virtual screen headless.
// Without a Display it falls back to the window's drawable size, then to 432 x 936.

#include <glm/vec2.hpp>

namespace qf {

class Engine;

/// The frame size of `engine` in pixels (always at least 1 x 1).
[[nodiscard]] glm::ivec2 frameSize(const Engine& engine);

}  // namespace qf
