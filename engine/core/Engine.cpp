#include "engine/core/Engine.h"

#include <spdlog/spdlog.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace qf {
namespace {

// Frame times are floats; a fixed step must not be lost to rounding of the accumulator.
constexpr double kStepTolerance = 1e-6;

}  // namespace

Engine::Engine(EngineDesc desc) : desc_(desc) {}

Engine::~Engine() {
  routines_.clear();
  scenes_.shutdown();
}

void Engine::step(float dt) {
  QF_ASSERT(dt > 0.0f, "frame time must be positive");
  paused_ = pausedNext_;
  ++time_.frameCount;
  if (paused_) {
    stepPaused();
    return;
  }
  time_.deltaTime = dt;
  time_.time += static_cast<double>(dt);

  // 1. input
  for (auto& m : modules_) m.module->beginFrame(*this);

  // 2. fixed steps
  fixedAccumulator_ += static_cast<double>(dt);
  const double fixedDt = static_cast<double>(Time::fixedDeltaTime);
  int steps = 0;
  time_.inFixedStep = true;
  while (fixedAccumulator_ + kStepTolerance >= fixedDt) {
    fixedAccumulator_ -= fixedDt;
    if (steps++ >= desc_.maxFixedStepsPerFrame) {
      fixedAccumulator_ = 0.0;  // drop the backlog of a long stall
      break;
    }
    ++time_.fixedStepCount;
    for (auto& m : modules_) m.module->fixedStep(*this, Time::fixedDeltaTime);
  }
  time_.inFixedStep = false;

  Scene& s = scene();
  // 3. start, update
  s.runStarts();
  s.runUpdates();
  // 4. routines, tweens
  routines_.resumeDue();
  for (auto& m : modules_) m.module->afterRoutines(*this);
  // 5. late update, render
  s.runLateUpdates();
  for (auto& m : modules_) m.module->afterLateUpdate(*this);
  // 6. destruction, scene switch
  endFrame();
}

void Engine::stepPaused() {
  time_.deltaTime = 0.0f;
  for (auto& m : modules_) m.module->beginFrame(*this);
  // What the pause brings up (its panel's buttons) starts as usual.
  scene().runStarts();
  scene().runUpdates(/*paused=*/true);
  for (auto& m : modules_) m.module->afterLateUpdate(*this);
  endFrame();
}

void Engine::endFrame() {
  scene().flushDestroyed();
  for (auto& m : modules_) m.module->endFrame(*this);
  const auto loadsBefore = scenes_.loadCount();
  scenes_.applyPending();
  // A new scene starts its fixed-step clock afresh: its first frames step the same physics
  // whatever the scene before it left in the accumulator (a level plays the same run after run).
  if (scenes_.loadCount() != loadsBefore) fixedAccumulator_ = 0.0;
}

void Engine::run(int frames, float dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) step(dt);
}

void Engine::requestQuit(int exitCode) {
  if (!quitRequested_) exitCode_ = exitCode;
  quitRequested_ = true;
}

void Engine::reportHookError(Behaviour& b, const char* hook, const char* what) {
  std::string key = std::string(b.typeName()) + "/" + hook + "/" + what;
  if (!reportedErrors_.insert(key).second) return;  // report each distinct failure once
  spdlog::error("{} on '{}' failed in {}: {}", b.typeName().empty() ? "behaviour" : b.typeName(),
                b.attached() ? b.gameObject().name() : std::string("?"), hook, what);
}

}  // namespace qf
