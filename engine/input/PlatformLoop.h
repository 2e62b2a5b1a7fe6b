#pragma once
// PlatformLoop: the windowed run -- gathers window events, measures frame times and steps the
// engine until the window closes.
//
// Each turn it hands every pending SDL event to the Window (close, focus) and to Input (mouse,
// touch, keys), then runs one engine frame with the measured time. While the window has lost
// the focus (or is minimised) it steps nothing and waits for events, and the clock restarts on
// return, so game time stands still in the background as it does on a phone. Frame times are
// capped (a stall does not make the game jump), and when Input plays a script that recorded
// its frame times, those are used instead of the clock, so a replay matches the recording.

#include <cstdint>

namespace qf {

class Engine;
class Input;
class Window;

/// Loop settings.
struct PlatformLoopDesc {
  /// Frames to run; negative: until the window closes or the game quits.
  std::int64_t frames = -1;
  /// Longest frame time given to the engine, seconds.
  float maxDeltaTime = 0.1f;
};

class PlatformLoop {
 public:
  /// `input` may be nullptr (no input handling).
  PlatformLoop(Engine& engine, Window& window, Input* input) : engine_(engine), window_(window), input_(input) {}

  /// Runs until the window closes, quit is requested or the frame count is reached; returns
  /// the number of frames run.
  std::int64_t run(const PlatformLoopDesc& desc);

 private:
  /// Handles pending events; false when the program should end.
  bool pumpEvents();

  Engine& engine_;
  Window& window_;
  Input* input_;
};

}  // namespace qf
