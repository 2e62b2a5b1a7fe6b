#pragma once
// Engine: the frame loop, its modules (servers), the scene manager and routines.
//
// One frame, in order:
//   1. modules' beginFrame (input);
//   2. fixed steps of 0.02 s, as many as the elapsed time needs (at most maxFixedStepsPerFrame):
//      modules' fixedStep (physics, then trigger callbacks);
//   3. start() of behaviours that became live, then update() of every live behaviour, in
//      creation order;
//   4. routines whose wait is over resume; modules' afterRoutines (tweens);
//   5. lateUpdate() of every live behaviour; modules' afterLateUpdate (render);
//   6. deferred destruction; modules' endFrame; a requested scene load happens here, so the new
//      scene's first frame is the next frame.
// Headless runs call step() with a fixed dt; a windowed run measures dt.
//
// Paused (setPaused), a frame still gathers input, routes pointer events to the UI and draws,
// but game time stands still: Time::time keeps its value and deltaTime is 0, and there are no
// fixed steps, routines, tweens or late updates; update() runs only for the behaviours that run
// while paused (a pause menu), and start() only for behaviours that went live meanwhile (the
// menu's panel). Nothing in the scene moves.

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace qf {

class Behaviour;
class Scene;

/// Engine settings.
struct EngineDesc {
  /// No window: nothing is drawn, dt is whatever step() is given.
  bool headless = true;
  /// Upper bound on fixed steps in one frame, so a long stall cannot snowball.
  int maxFixedStepsPerFrame = 8;
};

class Engine {
 public:
  explicit Engine(EngineDesc desc = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Adds a module; modules run in the order they were added. Adding two of one type is a bug.
  template <class M, class... Args>
  M& addModule(Args&&... args) {
    static_assert(std::is_base_of_v<EngineModule, M>);
    QF_ASSERT(module<M>() == nullptr, "module added twice");
    auto owned = std::make_unique<M>(std::forward<Args>(args)...);
    M& ref = *owned;
    modules_.push_back({std::type_index(typeid(M)), moduleKey<M>(), std::move(owned)});
    return ref;
  }
  /// The module of exactly type M, or nullptr.
  template <class M>
  [[nodiscard]] M* module() const {
    // Components look their module up when they go live, thousands of times per level build:
    // a key compare instead of type_info's, which compares type names with strcmp on a miss.
    const void* key = moduleKey<M>();
    for (const auto& m : modules_)
      if (m.key == key) return static_cast<M*>(m.module.get());
    return nullptr;
  }

  /// Runs one frame of `dt` seconds (dt > 0).
  void step(float dt);
  /// Runs `frames` frames of `dt` seconds each; stops early when quit is requested.
  void run(int frames, float dt);

  [[nodiscard]] const Time& time() const { return time_; }
  [[nodiscard]] const EngineDesc& desc() const { return desc_; }
  [[nodiscard]] bool headless() const { return desc_.headless; }
  [[nodiscard]] SceneManager& scenes() { return scenes_; }
  /// The current scene (an empty one before the first load).
  [[nodiscard]] Scene& scene() { return scenes_.current(); }
  [[nodiscard]] RoutineScheduler& routines() { return routines_; }

  /// Pauses or resumes the game from the start of the next frame (so the press that asked for it
  /// is not seen by the game as well). Asking twice in one frame keeps the last answer.
  void setPaused(bool paused) { pausedNext_ = paused; }
  /// True while the current frame runs paused.
  [[nodiscard]] bool paused() const { return paused_; }
  /// The pause state the next frame will have.
  [[nodiscard]] bool pauseRequested() const { return pausedNext_; }

  /// Asks the program to stop after this frame with `exitCode`.
  void requestQuit(int exitCode = 0);
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }
  [[nodiscard]] int exitCode() const { return exitCode_; }

  /// Runs `fn` as a hook of `b`; an exception is logged once per behaviour and hook name.
  template <class Fn>
  void invokeHook(Behaviour& b, const char* hook, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      reportHookError(b, hook, e.what());
    }
  }

  /// Module list access for the scene manager's notifications.
  template <class Fn>
  void forEachModule(Fn&& fn) {
    for (auto& m : modules_) fn(*m.module);
  }

 private:
  void reportHookError(Behaviour& b, const char* hook, const char* what);
  void stepPaused();
  // 6. of the frame: destruction, modules' endFrame, a requested scene load.
  void endFrame();

  // One address per module type (the whole engine is linked into one program).
  template <class M>
  static const void* moduleKey() {
    static const char key = 0;
    return &key;
  }
  struct ModuleEntry {
    std::type_index type;
    const void* key;
    std::unique_ptr<EngineModule> module;
  };

  EngineDesc desc_;
  Time time_;
  double fixedAccumulator_ = 0.0;
  std::vector<ModuleEntry> modules_;
  RoutineScheduler routines_{time_};
  SceneManager scenes_{*this};
  bool paused_ = false;
  bool pausedNext_ = false;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  std::unordered_set<std::string> reportedErrors_;
};

}  // namespace qf
