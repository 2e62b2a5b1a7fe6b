#pragma once
// A server driven by the frame loop (physics, input, tweens, renderer). Modules are called in the
// order they were added to the Engine, at these points of every frame:
//   1. beginFrame      input events are gathered and routed
//   2. fixedStep       once per fixed step (0.02 s), physics then trigger callbacks
//   3.                 start() and update() of behaviours (no module hook)
//   4. afterRoutines   after routines resumed: tweens advance
//   5. afterLateUpdate after lateUpdate(): rendering
//   6. endFrame        after deferred destruction, before a requested scene load
// and around scene switches (sceneUnloading before the old scene's objects go, sceneLoaded after
// the new scene is built).

namespace qf {

class Engine;
class Scene;

class EngineModule {
 public:
  virtual ~EngineModule() = default;

  virtual void beginFrame(Engine& /*engine*/) {}
  virtual void fixedStep(Engine& /*engine*/, float /*dt*/) {}
  virtual void afterRoutines(Engine& /*engine*/) {}
  virtual void afterLateUpdate(Engine& /*engine*/) {}
  virtual void endFrame(Engine& /*engine*/) {}
  virtual void sceneUnloading(Scene& /*scene*/) {}
  virtual void sceneLoaded(Scene& /*scene*/) {}
};

}  // namespace qf
