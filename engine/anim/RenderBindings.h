#pragma once
// Colour bindings for the renderer's components whose colour is not a plain field: a mesh
// renderer's colour is its material's, and animating it must give that renderer its own
// material copy (through MeshRenderer::material()) so the shared one, used by every other copy,
// keeps its colour. Sprites and scene labels have a "color" field and need no binding.

namespace qf {

/// Registers the bindings with AnimBindings (registerAnimTypes() calls it; again is harmless).
void registerRenderAnimBindings();

}  // namespace qf
