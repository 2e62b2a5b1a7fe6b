#include "engine/core/Routine.h"

#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace qf {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  handle_.resume();
  // Ended without waiting: the parent goes on at once, as if it had never suspended.
  return !handle_.done();
}

void Routine::await_resume() const {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A sub-routine hands the turn back to its parent: to the parent's co_await when it ended
  // there, else to the scheduler, which resumes `current` next.
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return;
  }
  if (p.state) p.state->finished = true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->wait = RoutineState::Wait::Seconds;
  s->waitStart = s->scheduler->time_.time;
  s->waitSeconds = seconds;
  s->waitFrame = s->scheduler->time_.frameCount;
  s->current = h;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->wait = RoutineState::Wait::Frame;
  s->waitFrame = s->scheduler->time_.frameCount;
  s->current = h;
}

}  // namespace qf
