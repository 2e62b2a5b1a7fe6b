#pragma once
// The renderer's GLSL ES 3.00 programs, as source text: meshes (instanced, lit, fogged), particles
// (camera-facing quads), scene labels and the overlay (rounded shapes and glyphs). The vertex
// layouts they expect are the renderer's (Renderer.cpp).

#include <string>

namespace qf::shaders {

/// Instanced meshes: model matrix and colour per instance.
extern const std::string kMeshVs;
/// Sun plus ambient light, fog.
extern const char* const kMeshFs;
extern const std::string kSpriteVs;
extern const char* const kSpriteFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
/// Particles: camera-facing quads from a centre and a size per instance.
extern const char* const kParticleVs;
/// Round soft particles, fog.
extern const std::string kParticleFs;
/// Scene labels: glyph quads in world space.
extern const char* const kTextVs;
/// Glyphs from the atlas, fog.
extern const std::string kTextFs;
/// The overlay in frame pixels.
extern const char* const kOverlayVs;
/// Rectangles, rounded rectangles, circles and glyphs.
extern const char* const kOverlayFs;

}  // namespace qf::shaders
