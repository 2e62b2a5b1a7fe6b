// The windowed loop: closing ends it, losing the focus pauses the game, F11 and Alt+Enter switch
// full screen, a fixed frame time ignores the clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/PlatformLoop.h"
#include "engine/render/Window.h"

namespace qf {
namespace {

// Calls `fn(frame)` at the end of every frame (to post window events between frames).
class FrameHook : public EngineModule {
 public:
  std::function<void(std::uint64_t)> fn;
  void endFrame(Engine& engine) override { fn(engine.time().frameCount); }
};

void postWindowEvent(Uint8 what, Uint32 windowId) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.windowID = windowId;
  SDL_PushEvent(&e);
}

class PlatformLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = Window::create(WindowDesc{.width = 100, .height = 200, .hidden = true, .vsync = false});
    ASSERT_TRUE(w.ok()) << w.error();
    window = std::move(w.value());
    windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    input = &engine.addModule<Input>();
    hook = &engine.addModule<FrameHook>();
    input->startRecording();  // to see every frame's time
  }
  std::unique_ptr<Window> window;
  Uint32 windowId = 0;
  Engine engine{EngineDesc{.headless = false}};
  Input* input = nullptr;
  FrameHook* hook = nullptr;
};

TEST_F(PlatformLoopTest, ClosingTheWindowEndsTheRunCleanly) {
  hook->fn = [this](std::uint64_t frame) {
    if (frame == 3) postWindowEvent(SDL_WINDOWEVENT_CLOSE, windowId);
  };
  PlatformLoop loop(engine, *window, input);
  EXPECT_EQ(loop.run(PlatformLoopDesc{.frames = 100}), 3);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 0);
}

TEST_F(PlatformLoopTest, LosingTheFocusStopsGameTime) {
  SDL_InitSubSystem(SDL_INIT_TIMER);
  hook->fn = [this](std::uint64_t frame) {
    if (frame != 5) return;
    postWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, windowId);
    // The player comes back 300 ms later (the timer runs on its own thread: pass the id).
    SDL_AddTimer(
        300,
        [](Uint32, void* id) -> Uint32 {
          postWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(id)));
          return 0;
        },
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(windowId)));
  };
  // Should the focus never come back, a quit ends the run (and the test fails) instead of hanging.
  const SDL_TimerID guard = SDL_AddTimer(
      5000,
      [](Uint32, void*) -> Uint32 {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
      },
      nullptr);
  PlatformLoop loop(engine, *window, input);
  const Uint64 start = SDL_GetTicks64();
  EXPECT_EQ(loop.run(PlatformLoopDesc{.frames = 10}), 10);
  EXPECT_GE(SDL_GetTicks64() - start, 300u) << "the loop waited in the background";
  for (float dt : input->recorded().frameTimes) EXPECT_LT(dt, 0.05f) << "no frame took the background time";
  EXPECT_LT(engine.time().time, 0.25) << "game time did not run while away";
  EXPECT_TRUE(engine.paused()) << "back, the game waits under its pause panel";
  SDL_RemoveTimer(guard);
  SDL_QuitSubSystem(SDL_INIT_TIMER);
}

TEST_F(PlatformLoopTest, AFixedFrameTimeIgnoresHowLongFramesTake) {
  // A frame that takes a fifth of a second to draw, and one drawn at once, each advance the game
  // by the fixed time (the measured loop would give them 0.1 s and a fraction of a millisecond).
  hook->fn = [](std::uint64_t frame) {
    if (frame == 3) SDL_Delay(200);
  };
  PlatformLoop loop(engine, *window, input);
  ASSERT_EQ(loop.run(PlatformLoopDesc{.frames = 8, .fixedDeltaTime = 0.025f}), 8);
  ASSERT_EQ(input->recorded().frameTimes.size(), 8u);
  for (float dt : input->recorded().frameTimes) EXPECT_EQ(dt, 0.025f);
  EXPECT_NEAR(engine.time().time, 8 * 0.025, 1e-6);
}

void postKey(SDL_Keycode key, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST_F(PlatformLoopTest, F11AndAltEnterSwitchFullScreen) {
  ASSERT_FALSE(window->fullScreen());
  hook->fn = [](std::uint64_t frame) {
    if (frame == 1) postKey(SDLK_F11, KMOD_NONE);
    if (frame == 3) postKey(SDLK_RETURN, KMOD_LALT);
    if (frame == 4) postKey(SDLK_RETURN, KMOD_NONE);  // Enter alone is a key like any other
  };
  bool seen[6] = {};
  PlatformLoop loop(engine, *window, input);
  for (std::uint64_t frame = 1; frame <= 5; ++frame) {
    loop.run(PlatformLoopDesc{.frames = 1});
    seen[frame] = window->fullScreen();
  }
  EXPECT_FALSE(seen[1]) << "the key arrives in the next frame";
  EXPECT_TRUE(seen[2]);
  EXPECT_TRUE(seen[3]);
  EXPECT_FALSE(seen[4]);
  EXPECT_FALSE(seen[5]);
}

}  // namespace
}  // namespace qf
