#pragma once
// PlatformLoop: the windowed run -- gathers window events, measures frame times and steps the
// engine until the window closes.
//
// Each turn it hands every pending SDL event to handlePlatformEvent (the Window: close, focus,
// full screen; Input: mouse, touch, keys), then runs one engine frame with the measured time.
// Losing the focus or being minimised pauses the engine (the game shows its pause panel on
// return, as phone games do); while in the background the loop steps nothing and waits for
// events, and the clock restarts on return. Frame times are
// capped (a stall does not make the game jump), and when Input plays a script that recorded
// its frame times, those are used instead of the clock, so a replay matches the recording.
// A run given a fixed frame time ignores the clock: every frame shown advances the game by
// exactly that time, as a headless run does, so frame N is the same on every run however
// fast the machine draws.
//
// A desktop run() owns the thread until the end and sleeps on events in the background. A web
// page may not block: there the browser calls turn() once per animation frame
// (runEachAnimationFrame), and the loop keeps its clock and frame count between the calls.

#include <cstdint>
#include <functional>

union SDL_Event;

namespace qf {

class Engine;
class Input;
class Window;

/// One SDL event for a windowed game: to `window` (close, focus, full screen) and to `input`
/// (may be nullptr). When the window loses the focus or is minimised the engine is paused; a
/// browser sends the same window events when its tab is hidden, so every platform pauses this
/// way. Returns false when the event asks the program to end.
bool handlePlatformEvent(const SDL_Event& event, Engine& engine, Window& window, Input* input);

/// Loop settings.
struct PlatformLoopDesc {
  /// Frames to run; negative: until the window closes or the game quits.
  std::int64_t frames = -1;
  /// Longest frame time given to the engine, seconds.
  float maxDeltaTime = 0.1f;
  /// Above 0: every frame advances the game by this time, seconds, instead of the time
  /// measured (a script's recorded frame times still come first).
  float fixedDeltaTime = 0.0f;
};

class PlatformLoop {
 public:
  /// `input` may be nullptr (no input handling).
  PlatformLoop(Engine& engine, Window& window, Input* input) : engine_(engine), window_(window), input_(input) {}

  /// Runs until the window closes, quit is requested or the frame count is reached; returns
  /// the number of frames run.
  std::int64_t run(const PlatformLoopDesc& desc);

  /// Starts a run stepped from outside: resets the frame count and the clock.
  void begin(const PlatformLoopDesc& desc);
  /// One turn: pending events, then one frame unless the window is in the background. Returns
  /// false, stepping nothing, once the run has ended (window closed, quit, frame count reached).
  bool turn();
  /// Frames run since begin().
  [[nodiscard]] std::int64_t frames() const { return frames_; }

#ifdef __EMSCRIPTEN__
  /// Web: begins a run whose turns the browser calls once per animation frame, and calls
  /// `ended` with the frames run after the last one. Does not return to the caller: its stack
  /// (this loop included) stays alive for the page's lifetime.
  [[noreturn]] void runEachAnimationFrame(const PlatformLoopDesc& desc, std::function<void(std::int64_t)> ended);
#endif

 private:
  /// Handles pending events; false when the program should end.
  bool pumpEvents();

  Engine& engine_;
  Window& window_;
  Input* input_;
  PlatformLoopDesc desc_;
  std::uint64_t last_ = 0;
  bool firstFrame_ = true;
  bool ended_ = false;
  std::int64_t frames_ = 0;
  std::function<void(std::int64_t)> onEnded_;
};

}  // namespace qf
