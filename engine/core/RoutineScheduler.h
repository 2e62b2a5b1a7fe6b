#pragma once
// Runs started routines: resumes those whose wait is over, once per frame, in the order they
// were started. Owned by the Engine; behaviours reach it through startRoutine/stopRoutine.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace qf {

class Behaviour;
struct Time;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Starts `routine` for `owner` and runs it at once up to its first wait. Returns its handle
  /// (already finished if the routine never waited).
  RoutineHandle start(Routine routine, Behaviour& owner);
  /// Stops a routine; a null, finished or unknown handle is a no-op. A routine that stops itself
  /// ends at its next wait.
  void stop(RoutineHandle handle);
  /// Stops every routine owned by `owner`.
  void stopAllOwnedBy(const Behaviour& owner);
  /// True while the routine runs (started, not finished, not stopped).
  [[nodiscard]] bool isRunning(RoutineHandle handle) const;
  /// Resumes every routine whose wait is over (frame step 4).
  void resumeDue();
  /// Ends every routine.
  void clear();
  /// Routines still running.
  [[nodiscard]] std::size_t runningCount() const;

 private:
  friend struct WaitSeconds;
  friend struct NextFrame;
  friend struct Routine::FinalAwaiter;

  void resume(RoutineState& s);
  void finish(RoutineState& s);
  void sweep();

  const Time& time_;
  std::vector<std::unique_ptr<RoutineState>> states_;
  std::uint64_t nextId_ = 1;
  bool resuming_ = false;
};

/// Internal bookkeeping of one started routine.
struct RoutineState {
  RoutineScheduler* scheduler = nullptr;
  RoutineHandle handle;
  Ref<Behaviour> owner;
  Routine root;
  std::coroutine_handle<> current;  // innermost running sub-routine
  enum class Wait : std::uint8_t { None, Seconds, Frame } wait = Wait::None;
  double waitStart = 0.0;
  float waitSeconds = 0.0f;
  std::uint64_t waitFrame = 0;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

}  // namespace qf
