/*
 * Holds the GLSL sources as vertex and fragment pairs for meshes, sprites, sky, particles, scene
 * text and the overlay. Meshes and sprites take a model matrix per instance as four column
 * attributes. The shared fog function is spliced into the vertex stage for these two and into the
 * fragment stage for particles and text; sky and overlay have no fog. The spliced sources are
 * std::string objects built during static initialization, so another file's static initializer
 * must not rely on them.
 */
#include "engine/render/Shaders.h"

#include <string>

namespace qf::shaders {
namespace {

// Linear fog from u_fogRange.x to u_fogRange.y: with a range of (20, 60), a distance of 30 mixes
// in 0.25 of the fog colour. An end not beyond the start turns fog off and avoids dividing by
// zero. It must be spliced in after the #version line and, in a fragment shader, after the default
// float precision.
const char* const kFogFunction = R"(
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
vec3 applyFog(vec3 c, float dist) {
  if (u_fogRange.y <= u_fogRange.x) return c;
  return mix(c, u_fogColor, clamp((dist - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0));
}
)";

}  // namespace

// Meshes are flat-coloured and low-poly, so light and fog are worked out per vertex and the
// fragment stage only writes the colour: on a software rasterizer most of a frame goes to
// shading pixels, and this halves what each pixel costs (boxes, whose faces are flat, look
// exactly the same; round primitives shade smoothly across their many faces).
const std::string kMeshVs = std::string(R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform int u_lit;
uniform vec3 u_toSun;
uniform vec3 u_sun;
uniform vec3 u_ambient;
out vec4 v_color;
)") + kFogFunction + R"(
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  vec3 c = i_color.rgb;
  if (u_lit == 1) {
    // Normals follow the inverse transpose so that stretched boxes keep square shading.
    vec3 n = normalize(transpose(inverse(mat3(model))) * a_normal);
    c *= u_ambient + u_sun * max(dot(n, u_toSun), 0.0);
  }
  v_color = vec4(applyFog(c, distance(world.xyz, u_cameraPos)), i_color.a);
  gl_Position = u_viewProj * world;
}
)";

// Light and fog are already in v_color, so medium precision is enough here.
const char* const kMeshFs = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Textured sprites: the quad's corners give the texture coordinates; with a nine-slice border
// the texture's outer `u_sliceFraction` keeps `u_sliceBorder` world units at each side, so
// rounded corners stay round on a sprite of any size.
const std::string kSpriteVs = std::string(R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
out vec2 v_local;
out vec2 v_size;
out vec4 v_color;
)") + kFogFunction + R"(
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  v_size = vec2(length(i_model0.xyz), length(i_model1.xyz));
  v_local = (a_position.xy + 0.5) * v_size;
  v_color = vec4(applyFog(i_color.rgb, distance(world.xyz, u_cameraPos)), i_color.a);
  gl_Position = u_viewProj * world;
}
)";

// slice() maps a position along one side, in world units, to a texture coordinate. With size 2,
// border 0.2 and fraction 0.25, p = 0.1 gives 0.125, p = 1 gives 0.5 and p = 1.9 gives 0.875. The
// border is capped at half the side so that opposite borders cannot overlap on a small sprite. v
// is flipped, so the sprite's top edge samples v = 0.
const char* const kSpriteFs = R"(#version 300 es
precision highp float;
in vec2 v_local;
in vec2 v_size;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_sliceBorder;
uniform float u_sliceFraction;
out vec4 o_color;
float slice(float p, float size) {
  float b = min(u_sliceBorder, size * 0.5);
  if (b <= 0.0) return p / size;
  if (p < b) return p / b * u_sliceFraction;
  if (p > size - b) return 1.0 - (size - p) / b * u_sliceFraction;
  return u_sliceFraction + (p - b) / max(size - 2.0 * b, 1e-4) * (1.0 - 2.0 * u_sliceFraction);
}
void main() {
  vec2 uv = vec2(slice(v_local.x, v_size.x), 1.0 - slice(v_local.y, v_size.y));
  vec4 c = v_color * texture(u_texture, uv);
  if (c.a <= 0.003) discard;
  o_color = c;
}
)";

// The sky: a band from the horizon to the top of the frame at the far plane, so that the depth
// test leaves only the pixels nothing was drawn on. The haze at the horizon turns into the sky
// colour above it.
const char* const kSkyVs = R"(#version 300 es
uniform float u_horizonY;
out float v_y;
void main() {
  int corner = gl_VertexID == 3 ? 0 : gl_VertexID == 4 ? 2 : gl_VertexID == 5 ? 3 : gl_VertexID;
  float bottom = clamp(u_horizonY, 0.0, 1.0);
  vec2 p = vec2(float(corner == 1 || corner == 2) * 2.0 - 1.0, corner >= 2 ? 1.0 : bottom * 2.0 - 1.0);
  v_y = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient spans 0.45 of the frame height: with the horizon at 0.5, the top colour is reached
// at 0.95. The horizon is not clamped here, unlike in kSkyVs, so with a horizon below the frame
// the bottom row starts part-way through the gradient.
const char* const kSkyFs = R"(#version 300 es
precision highp float;
in float v_y;
uniform vec3 u_horizon;
uniform vec3 u_top;
uniform float u_horizonY;
out vec4 o_color;
void main() {
  float t = smoothstep(u_horizonY, u_horizonY + 0.45, v_y);
  o_color = vec4(mix(u_horizon, u_top, t), 1.0);
}
)";

// Offsets the quad's corners along the camera's right and up vectors, so particles face the camera
// without a matrix of their own. For a quad spanning -0.5 to 0.5, i_centerSize.w is the full width
// and v_uv runs from -1 to 1.
const char* const kParticleVs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 i_centerSize;
layout(location = 3) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
out float v_dist;
void main() {
  vec3 world = i_centerSize.xyz + (u_right * a_position.x + u_up * a_position.y) * i_centerSize.w;
  v_uv = a_position.xy * 2.0;
  v_color = i_color;
  v_dist = distance(world, u_cameraPos);
  gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Cuts a disc out of the quad: full alpha up to radius 0.75, half at 0.875, none from 1. Fog
// changes the colour but not the alpha.
const std::string kParticleFs = std::string(R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
out vec4 o_color;
)") + kFogFunction + R"(
void main() {
  float r = length(v_uv);
  float a = v_color.a * (1.0 - smoothstep(0.75, 1.0, r));
  if (a <= 0.003) discard;
  o_color = vec4(applyFog(v_color.rgb, v_dist), a);
}
)";

// Positions arrive in world space, with no model matrix, so labels with different transforms can
// share one draw.
const char* const kTextVs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
out vec2 v_uv;
out vec4 v_color;
out float v_dist;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_dist = distance(a_position, u_cameraPos);
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// The atlas's red channel is the glyph's coverage and scales the alpha; nearly empty pixels are
// discarded before they are written.
const std::string kTextFs = std::string(R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
uniform sampler2D u_atlas;
out vec4 o_color;
)") + kFogFunction + R"(
void main() {
  float a = v_color.a * texture(u_atlas, v_uv).r;
  if (a <= 0.003) discard;
  o_color = vec4(applyFog(v_color.rgb, v_dist), a);
}
)";

// Maps frame pixels, y up, to clip space: in an 800 x 600 frame, (0, 0) becomes (-1, -1) and (400,
// 300) the centre. Half sizes, radius and mode are interpolated, so a shape's vertices must all
// carry the same values.
const char* const kOverlayVs = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_localHalf;
layout(location = 2) in vec2 a_radiusMode;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
uniform vec2 u_frame;
out vec4 v_localHalf;
out vec2 v_radiusMode;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_localHalf = a_localHalf;
  v_radiusMode = a_radiusMode;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_frame * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kOverlayFs = R"(#version 300 es
precision highp float;
in vec4 v_localHalf;
in vec2 v_radiusMode;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
  vec2 p = v_localHalf.xy, h = v_localHalf.zw;
  float mode = v_radiusMode.y, a = 1.0;
  if (mode > 3.5) {
    // Rhombus: distance to the nearer edge, in pixels (1 px smooth edge).
    vec2 q = abs(p) / h;
    float d = (q.x + q.y - 1.0) * min(h.x, h.y) / sqrt(2.0);
    a = clamp(0.5 - d, 0.0, 1.0);
  } else if (mode > 2.5) {
    a = texture(u_atlas, v_uv).r;
  } else if (mode > 1.5) {
    // Ellipse: distance to the edge scaled to pixels along the shorter axis (1 px smooth edge).
    float d = (length(p / h) - 1.0) * min(h.x, h.y);
    a = clamp(0.5 - d, 0.0, 1.0);
  } else if (mode > 0.5) {
    float r = v_radiusMode.x;
    vec2 q = abs(p) - h + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    a = clamp(0.5 - d, 0.0, 1.0);
  }
  a *= v_color.a;
  if (a <= 0.003) discard;
  o_color = vec4(v_color.rgb, a);
}
)";


}  // namespace qf::shaders
