/*
 * Ties the keys of flags, conditions, transitions and states in scene files to the members that
 * hold them.
 */
#include "engine/anim/AnimState.h"

namespace qf {

// The quoted keys are the file format: changing one means changing the files that use it.
void AnimFlag::describe(StructBuilder<AnimFlag>& s) { s.field("name", &AnimFlag::name).field("value", &AnimFlag::value); }

void AnimCondition::describe(StructBuilder<AnimCondition>& s) {
  s.field("flag", &AnimCondition::flag).field("value", &AnimCondition::value);
}

void AnimTransition::describe(StructBuilder<AnimTransition>& s) {
  s.field("from", &AnimTransition::from)
      .field("to", &AnimTransition::to)
      .field("conditions", &AnimTransition::conditions)
      .field("exitTime", &AnimTransition::exitTime);
}

void AnimState::describe(StructBuilder<AnimState>& s) {
  s.field("name", &AnimState::name).field("clip", &AnimState::clip).field("speed", &AnimState::speed);
}

}  // namespace qf
