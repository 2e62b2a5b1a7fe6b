#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine blink(Ref<GameObject> o) {
//     for (int i = 0; i < 3; ++i) { o->setActive(false); co_await waitSeconds(0.1f);
//                                   o->setActive(true);  co_await nextFrame(); }
//   }
//   RoutineHandle h = behaviour.startRoutine(blink(obj));
//
// A Routine does nothing until it is started on a behaviour. Starting runs it at once up to its
// first wait. It is then resumed by the frame loop after update(): `waitSeconds(d)` resumes in
// the first later frame in which at least d seconds of game time have passed since the wait
// began; `nextFrame()` in the next frame. `co_await otherRoutine()` runs a sub-routine inside
// this one and continues when it ends. A routine ends when it returns, when it is stopped through
// its handle, or when its owner behaviour is destroyed, its object deactivated or its scene
// unloaded; an exception that escapes it ends it and is logged.
//
// Control passes between a routine and its sub-routines by plain resumes and returns, never by
// handing one coroutine to the next from await_suspend: that hand-over compiles to tail calls,
// which WebAssembly only has as an extension that older phone browsers lack. A sub-routine is
// resumed inside the parent's co_await; when it ends after a wait, it only suspends, and the
// scheduler resumes the parent in the same turn.

#include "engine/core/StdCompat.h"
#include <cstdint>
#include <exception>

namespace qf {

class RoutineScheduler;
struct RoutineState;

/// Names a started routine. Zero is null; stopping a finished or null routine is a no-op.
struct RoutineHandle {
  std::uint64_t id = 0;
  constexpr explicit operator bool() const { return id != 0; }
  friend constexpr bool operator==(RoutineHandle, RoutineHandle) = default;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;            // the started routine this frame runs for
    std::coroutine_handle<> continuation;     // the routine awaiting this one, if any
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  /// An empty routine (does nothing if started).
  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// True for a routine object that holds a coroutine (not moved from).
  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a sub-routine of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  /// Runs the sub-routine up to its first wait; true (the parent waits too) unless it ended.
  bool await_suspend(Handle parent) noexcept;
  void await_resume() const;

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

/// Suspends the routine for at least `seconds` of game time (at least until the next frame).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Suspends the routine until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of game time: `co_await waitSeconds(0.5f);`
inline WaitSeconds waitSeconds(float seconds) { return WaitSeconds{seconds}; }
/// Waits one frame: `co_await nextFrame();`
inline NextFrame nextFrame() { return NextFrame{}; }

}  // namespace qf
