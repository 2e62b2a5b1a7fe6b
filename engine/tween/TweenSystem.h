#pragma once
// TweenSystem: value tweens, moves and sequences, advanced once per frame.
//
// Added to the engine with engine.addModule<TweenSystem>(); behaviours reach it with
// engine().module<TweenSystem>(). Tweens advance after routines resume, each frame (frame step 4),
// by the frame's dt, in the order they were started.
//
// Timing. A tween started during frame N first advances in frame N + 1 and ends in the first
// frame in which at least its duration has passed since frame N: the same frame in which a
// waitSeconds() of that duration started in frame N resumes. Every frame it runs it calls back
// once, with the eased value; the last call gets the end value exactly.
//
// Lifetime. A tween whose owner or target object is destroyed (as soon as destroy() is called,
// not only at the end of the frame) stops at once and never calls back or touches the object
// again. All tweens end when the scene unloads, like routines, since their callbacks belong to
// that scene's behaviours. An exception escaping a callback is logged and stops that tween.
//
// Curves and interpolation are tweeny's; the clock is ours (seconds as a double), so the frame
// in which a tween ends does not depend on tweeny's integer durations.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/tween/TweenSequence.h"

namespace qf {

/// Names a started tween or sequence. Zero is null; a finished one is simply no longer active.
struct TweenHandle {
  std::uint64_t id = 0;
  constexpr explicit operator bool() const { return id != 0; }
  friend constexpr bool operator==(TweenHandle, TweenHandle) = default;
};

class TweenSystem : public EngineModule {
 public:
  /// An empty system; add it to the engine with addModule<TweenSystem>().
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// Starts a value tween.
  TweenHandle value(ValueTweenDesc tween);
  /// Starts a move of `tween.target`; a null or dead target starts nothing (null handle).
  TweenHandle move(MoveTweenDesc tween);
  /// Starts a sequence; an empty one completes in the next frame.
  TweenHandle play(TweenSequence sequence);

  /// Stops a tween or sequence without any further callback. Null or finished: no-op.
  void cancel(TweenHandle handle);
  /// True while the tween or sequence runs.
  [[nodiscard]] bool isActive(TweenHandle handle) const;
  /// Tweens and sequences running.
  [[nodiscard]] std::size_t activeCount() const;
  /// Stops everything without callbacks.
  void clear();

  /// Lets every tween started so far advance from now on (called at the start of a frame).
  void newFrame();
  /// Advances the tweens by `dt` seconds (frame step 4).
  void advance(float dt);

  /// Frame start: newFrame().
  void beginFrame(Engine& engine) override;
  /// After routines: advance() by the frame's dt.
  void afterRoutines(Engine& engine) override;
  /// The scene goes: clear().
  void sceneUnloading(Scene& scene) override;

 private:
  struct Running;

  TweenHandle start(TweenSequence sequence);
  void run(Running& r, double dt);

  std::vector<std::unique_ptr<Running>> running_;
  std::uint64_t nextId_ = 1;
  bool advancing_ = false;
};

}  // namespace qf
