#include "engine/anim/AnimModule.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace qf {

void AnimModule::add(Animator& animator) {
  if (animator.inModule_) return;
  animator.inModule_ = true;
  animators_.emplace_back(animator);
}

void AnimModule::afterRoutines(Engine& engine) {
  const float dt = engine.time().deltaTime;
  // Index loop over the size at the start: events may enable more animators (they join next frame).
  const std::size_t n = animators_.size();
  bool anyLeft = false;
  SharedSample shared;  // one pass: nothing kept from the last frame (clips may have changed since)
  for (std::size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (a && a->isLive() && !a->isDestroying()) {
      a->advance(dt, &shared);
    } else {
      anyLeft = true;
    }
  }
  // Most frames nobody left; one that an event disabled during the pass goes in the next frame.
  if (!anyLeft) return;
  std::erase_if(animators_, [](const Ref<Animator>& ref) {
    Animator* a = ref.get();
    if (a && a->isLive()) return false;
    if (a) a->inModule_ = false;
    return true;
  });
}

void AnimModule::sceneUnloading(Scene& /*scene*/) {
  for (const Ref<Animator>& ref : animators_)
    if (Animator* a = ref.get()) a->inModule_ = false;
  animators_.clear();
}

}  // namespace qf
