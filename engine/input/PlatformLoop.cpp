#include "engine/input/PlatformLoop.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"

namespace qf {

bool handlePlatformEvent(const SDL_Event& event, Engine& engine, Window& window, Input* input) {
  const bool wasFocused = window.focused();
  const bool ends = window.handleEvent(event);
  if (wasFocused && !window.focused()) engine.setPaused(true);
  if (input) input->handleSdlEvent(event, engine);
  return !ends;
}

bool PlatformLoop::pumpEvents() {
  SDL_Event e;
  bool keepGoing = true;
  while (SDL_PollEvent(&e))
    if (!handlePlatformEvent(e, engine_, window_, input_)) keepGoing = false;
  return keepGoing;
}

std::int64_t PlatformLoop::run(const PlatformLoopDesc& desc) {
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  std::int64_t frames = 0;
  bool firstFrame = true;
  while ((desc.frames < 0 || frames < desc.frames) && !engine_.quitRequested()) {
    if (!pumpEvents()) {
      engine_.requestQuit(0);
      break;
    }
    if (!window_.focused()) {
      // In the background: no frames, no game time. Wake on the next event.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      firstFrame = true;
      continue;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = firstFrame ? 1.0f / 60.0f : static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    firstFrame = false;
    dt = std::clamp(dt, 1e-4f, desc.maxDeltaTime);
    if (input_) dt = input_->frameTimeFor(engine_.time().frameCount + 1, dt);
    engine_.step(dt);
    ++frames;
  }
  return frames;
}

}  // namespace qf
