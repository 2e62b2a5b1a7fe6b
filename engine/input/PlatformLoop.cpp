/*
 * Turns pending SDL events and elapsed time into engine frames. After begin() resets the run
 * state, run() or the browser's animation callback calls turn() repeatedly; each turn drains the
 * event queue, picks a frame time and steps the engine at most once. Once ended_ is set, turns
 * return false until the next begin().
 */
#include "engine/input/PlatformLoop.h"

#include <algorithm>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"

namespace qf {

bool handlePlatformEvent(const SDL_Event& event, Engine& engine, Window& window, Input* input) {
  const bool wasFocused = window.focused();
  const bool ends = window.handleEvent(event);
  // Only the change from focused to unfocused pauses, so later events in the background do not
  // pause again.
  if (wasFocused && !window.focused()) engine.setPaused(true);
  if (input) input->handleSdlEvent(event, engine);
  return !ends;
}

bool PlatformLoop::pumpEvents() {
  SDL_Event e;
  bool keepGoing = true;
  // An ending event does not stop the draining: events queued behind it still reach the window and
  // input.
  while (SDL_PollEvent(&e))
    if (!handlePlatformEvent(e, engine_, window_, input_)) keepGoing = false;
  return keepGoing;
}

std::int64_t PlatformLoop::run(const PlatformLoopDesc& desc) {
  begin(desc);
  while (turn()) {
    // In the background: no frames, no game time. Wake on the next event.
    if (!window_.focused()) SDL_WaitEventTimeout(nullptr, 100);
  }
  return frames_;
}

void PlatformLoop::begin(const PlatformLoopDesc& desc) {
  desc_ = desc;
  frames_ = 0;
  firstFrame_ = true;
  ended_ = false;
}

bool PlatformLoop::turn() {
  if (ended_) return false;
  if ((desc_.frames >= 0 && frames_ >= desc_.frames) || engine_.quitRequested()) {
    ended_ = true;
    return false;
  }
  if (!pumpEvents()) {
    engine_.requestQuit(0);
    ended_ = true;
    return false;
  }
  if (!window_.focused()) {
    firstFrame_ = true;  // the clock restarts when the window comes back
    return true;
  }
  float dt = desc_.fixedDeltaTime;
  if (dt <= 0.0f) {
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first frame has no earlier reading to subtract, so it takes 1/60 s. With the default
    // cap, a 2 s stall gives 0.1 s.
    dt = firstFrame_ ? 1.0f / 60.0f : static_cast<float>(static_cast<double>(now - last_) / ticksPerSecond);
    last_ = now;
    firstFrame_ = false;
    dt = std::clamp(dt, 1e-4f, desc_.maxDeltaTime);
  }
  // Runs after the clamp, so a time supplied by the input is not capped here.
  if (input_) dt = input_->frameTimeFor(engine_.time().frameCount + 1, dt);
  engine_.step(dt);
  ++frames_;
  return true;
}

#ifdef __EMSCRIPTEN__
void PlatformLoop::runEachAnimationFrame(const PlatformLoopDesc& desc, std::function<void(std::int64_t)> ended) {
  begin(desc);
  onEnded_ = std::move(ended);
  auto step = [](void* self) {
    auto& loop = *static_cast<PlatformLoop*>(self);
    if (loop.turn()) return;
    emscripten_cancel_main_loop();
    if (loop.onEnded_) loop.onEnded_(loop.frames_);
  };
  // 0 fps: the browser's animation frames. The last argument keeps the caller's stack alive
  // instead of returning into it.
  emscripten_set_main_loop_arg(step, this, 0, 1);
  __builtin_unreachable();
}
#endif

}  // namespace qf
