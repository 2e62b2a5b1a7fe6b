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

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

void Routine::await_resume() const {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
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
