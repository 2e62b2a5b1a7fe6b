#pragma once
// Registration of the render layer with the engine's tables, once at start-up:
// the component types (MeshRenderer, SpriteRenderer, TextMesh, ParticleEmitter, Camera) in the
// TypeRegistry, and the resource kinds "material" (MaterialLibrary::global()) and "mesh"
// (MeshLibrary::global()) in ResourceKinds, so scene files can say "material:skyMat" and
// "mesh:cube". Calling it again is harmless.

namespace qf {

/// Registers the render layer's types and resource kinds.
void registerRenderTypes();

}  // namespace qf
