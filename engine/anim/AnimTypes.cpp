/*
 * Enters the animator in the global type registry and adds the renderer's colour bindings.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/RenderBindings.h"
#include "engine/core/TypeRegistry.h"

namespace qf {

void registerAnimTypes() {
  TypeRegistry::global().add<Animator>("Animator");
  registerRenderAnimBindings();
}

}  // namespace qf
