#pragma once
// Behaviour: a component with game logic, called by the frame loop.
//
// Hook order (see Engine.h for the whole frame): awake() once, when the object is first active
// (at creation, or at its first activation if it was created inactive); start() once, before the
// first update(), in the frame after the behaviour became live; update() every frame while live;
// lateUpdate() after routines and tweens. Trigger hooks run on fixed steps; pointer hooks when the
// UI routes a pointer event to this object. A behaviour whose object is being destroyed gets no
// further hooks. An exception escaping a hook is logged with the behaviour's name and the frame
// goes on. While the engine is paused only behaviours that run while paused get update() (a
// pause menu); nothing else of theirs runs differently.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace qf {

class Collider;
struct PointerEvent;

class Behaviour : public Component {
 public:
  Behaviour() : Component(true) {}
  ~Behaviour() override;

  virtual void awake() {}
  virtual void start() {}
  /// A collider began to overlap a trigger of this object (or this object's trigger).
  virtual void onTriggerEnter(Collider& /*other*/) {}
  /// Called on every fixed step while the overlap lasts, the entry step included.
  virtual void onTriggerStay(Collider& /*other*/) {}
  /// The overlap ended.
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onPointerDown(const PointerEvent& /*e*/) {}
  virtual void onPointerDrag(const PointerEvent& /*e*/) {}
  virtual void onPointerUp(const PointerEvent& /*e*/) {}

  /// Starts a routine owned by this behaviour and runs it up to its first wait. On an object
  /// that is not active this logs a warning and returns a null handle (the routine never runs).
  RoutineHandle startRoutine(Routine routine);
  /// Stops a routine started anywhere; null or finished handles are a no-op.
  void stopRoutine(RoutineHandle handle);
  /// Stops every routine this behaviour owns.
  void stopAllRoutines();

  [[nodiscard]] bool awoken() const { return awoken_; }
  [[nodiscard]] bool started() const { return started_; }
  /// Whether update() runs while the engine is paused (Engine::setPaused).
  [[nodiscard]] bool runsWhilePaused() const { return runsWhilePaused_; }

 protected:
  Behaviour(const Behaviour& other) : Component(other), runsWhilePaused_(other.runsWhilePaused_) {}
  /// For the behaviours that must answer while the game stands still (a pause menu); set it in
  /// the constructor.
  void setRunsWhilePaused(bool runs) { runsWhilePaused_ = runs; }

 private:
  friend class Scene;
  friend class GameObject;
  friend class RoutineScheduler;

  // update() every frame while live, lateUpdate() after routines and tweens. Override them
  // (in any access section). The base versions only note that the hook is not overridden, and
  // the scene stops calling it: a level holds thousands of behaviours that have no per-frame
  // work in one or both passes. Being private, they cannot be called from an override.
  virtual void update() { noUpdate_ = true; }
  virtual void lateUpdate() { noLateUpdate_ = true; }

  // Packed with the component's state into the first cache line, leaving a few bytes of it to
  // the behaviour's own first fields: a frame's hook pass reads this line of every behaviour.
  bool awoken_ = false;
  bool started_ = false;
  bool pendingStart_ = false;
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool runsWhilePaused_ = false;
  int routineCount_ = 0;
  std::uint32_t updateIndex_ = 0;      // position in the scene's update list
  std::uint32_t lateUpdateIndex_ = 0;  // position in the scene's late-update list
};

}  // namespace qf

namespace qf {
inline Behaviour* Component::asBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }
}  // namespace qf
