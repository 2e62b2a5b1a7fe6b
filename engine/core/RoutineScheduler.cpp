/*
 * Gives each started coroutine its turns on the game loop. start() runs the first turn at once and
 * resumeDue() the later ones; within a turn, resume() keeps resuming `current` until an awaiter
 * records a wait in the state or the root ends. finish() empties a state and sweep() erases the
 * emptied ones. Sweeping is held back while `resuming_` is set, so positions in `states_` stay
 * good during the pass.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace qf {
namespace {

// Game time is summed from float frame times; a wait must not lose a frame to rounding.
constexpr double kWaitTolerance = 1e-5;

}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() { clear(); }

RoutineHandle RoutineScheduler::start(Routine routine, Behaviour& owner) {
  if (!routine.valid()) return {};
  // On the heap because the promise and `s` refer to it, and the routine may start others, which
  // can reallocate `states_`.
  auto state = std::make_unique<RoutineState>();
  RoutineState& s = *state;
  s.scheduler = this;
  s.handle = RoutineHandle{nextId_++};
  s.owner = Ref<Behaviour>(owner);
  s.root = std::move(routine);
  s.root.handle_.promise().state = &s;
  s.current = s.root.handle_;
  states_.push_back(std::move(state));
  ++owner.routineCount_;
  resume(s);
  // Copied before finish() zeroes it, so the caller gets a non-null handle even for a routine that
  // never waited.
  RoutineHandle h = s.handle;
  if (s.finished || s.stopRequested) finish(s);
  if (!resuming_) sweep();
  return h;
}

void RoutineScheduler::resume(RoutineState& s) {
  s.running = true;
  s.wait = RoutineState::Wait::None;
  // One turn runs until the routine waits or ends: a sub-routine that ends hands `current` back
  // to its parent, which then goes on in this same turn.
  while (!s.finished && s.wait == RoutineState::Wait::None) s.current.resume();
  s.running = false;
  if (s.finished) {
    auto& p = s.root.handle_.promise();
    // Only the root's error is looked at: one from a sub-routine is rethrown into its parent's
    // co_await and gets here if nobody catches it.
    if (p.error) {
      try {
        std::rethrow_exception(p.error);
      } catch (const std::exception& e) {
        Behaviour* b = s.owner.get();
        spdlog::error("routine of {} '{}' ended with an error: {}", b ? b->typeName() : "?",
                      b ? b->gameObject().name() : "?", e.what());
      } catch (...) {
        spdlog::error("routine ended with an unknown error");
      }
    }
  }
}

void RoutineScheduler::finish(RoutineState& s) {
  if (s.handle.id == 0) return;  // already finished
  if (Behaviour* b = s.owner.get()) --b->routineCount_;
  s.finished = true;
  s.handle = {};
  s.root = Routine();  // destroys the coroutine frames
}

void RoutineScheduler::stop(RoutineHandle handle) {
  if (!handle) return;
  for (auto& s : states_) {
    if (s->handle == handle) {
      if (s->running) {
        // A frame cannot be destroyed while it executes, so the turn runs to its next wait and the
        // caller of resume() then finishes it.
        s->stopRequested = true;
      } else {
        finish(*s);
      }
      break;
    }
  }
  if (!resuming_) sweep();
}

void RoutineScheduler::stopAllOwnedBy(const Behaviour& owner) {
  if (owner.routineCount_ == 0) return;
  for (auto& s : states_) {
    if (s->handle && s->owner.get() == &owner) {
      if (s->running) {
        s->stopRequested = true;
      } else {
        finish(*s);
      }
    }
  }
  if (!resuming_) sweep();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
  if (!handle) return false;
  return std::any_of(states_.begin(), states_.end(),
                     [&](const auto& s) { return s->handle == handle && !s->stopRequested; });
}

void RoutineScheduler::resumeDue() {
  resuming_ = true;
  const std::size_t count = states_.size();  // routines started during this pass wait a frame
  for (std::size_t i = 0; i < count; ++i) {
    RoutineState& s = *states_[i];
    // Emptied earlier in this pass, by another routine's stop for example, and not swept yet.
    if (!s.handle) continue;
    Behaviour* owner = s.owner.get();
    if (!owner || owner->isDestroying() || !owner->gameObject().activeInHierarchy()) {
      finish(s);
      continue;
    }
    bool due = false;
    switch (s.wait) {
      case RoutineState::Wait::None: due = true; break;
      case RoutineState::Wait::Frame: due = time_.frameCount > s.waitFrame; break;
      case RoutineState::Wait::Seconds:
        // The frame test makes even waitSeconds(0) last until the next frame. With the tolerance,
        // a 0.1 s wait begun at 2.0 is due at 2.099995, since 0.099995 + 0.00001 exceeds 0.1.
        due = time_.frameCount > s.waitFrame &&
              time_.time - s.waitStart + kWaitTolerance >= static_cast<double>(s.waitSeconds);
        break;
    }
    if (!due) continue;
    resume(s);
    if (s.finished || s.stopRequested) finish(s);
  }
  resuming_ = false;
  sweep();
}

void RoutineScheduler::sweep() {
  std::erase_if(states_, [](const auto& s) { return !s->handle; });
}

void RoutineScheduler::clear() {
  for (auto& s : states_) finish(*s);
  states_.clear();
}

std::size_t RoutineScheduler::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(states_.begin(), states_.end(), [](const auto& s) { return s->handle && !s->stopRequested; }));
}

}  // namespace qf
