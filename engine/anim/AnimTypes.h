#pragma once
// Registration of the animation player's component type ("Animator") with the type registry,
// and of the colour bindings for the renderer's components.

namespace qf {

/// Registers the animation types; calling it again is harmless.
void registerAnimTypes();

}  // namespace qf
