#pragma once
// AnimModule: advances the live animators once per frame, in afterRoutines (after update() and
// routines, before lateUpdate(); see Animator.h for why). Animators advance in the order they
// became live. Add it to the engine for animators to play; without it they only hold flags.
// Animators that play one shared clip at the same time, one after the other, take the curve's
// value the first of them sampled (SharedSample.h).

#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Ref.h"

namespace qf {

class Animator;

class AnimModule : public EngineModule {
 public:
  /// Called by Animator when it becomes live.
  void add(Animator& animator);
  /// Number of animators currently driven (live ones, plus ones dropped at the next pass).
  [[nodiscard]] std::size_t size() const { return animators_.size(); }

  /// Advances every live animator by the frame's dt.
  void afterRoutines(Engine& engine) override;
  /// Forgets the old scene's animators.
  void sceneUnloading(Scene& scene) override;

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace qf
