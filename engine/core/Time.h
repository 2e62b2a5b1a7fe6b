#pragma once
// Frame timing, read by behaviours through engine().time().

#include <cstdint>

namespace qf {

struct Time {
  /// Length of the physics step, seconds.
  static constexpr float fixedDeltaTime = 0.02f;

  /// Seconds since the previous frame (the fixed dt in headless runs).
  float deltaTime = 0.0f;
  /// Game time at the start of this frame, seconds since the engine started (double, so long
  /// sessions keep frame-exact waits).
  double time = 0.0;
  /// Frames begun so far; the first frame is 1.
  std::uint64_t frameCount = 0;
  /// Fixed steps run so far.
  std::uint64_t fixedStepCount = 0;
  /// True while the fixed steps of the current frame run.
  bool inFixedStep = false;
};

}  // namespace qf
