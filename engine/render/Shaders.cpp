#include "engine/render/Shaders.h"

#include <string>

namespace qf::shaders {
namespace {

const char* const kFogFunction = R"(
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
vec3 applyFog(vec3 c, float dist) {
  if (u_fogRange.y <= u_fogRange.x) return c;
  return mix(c, u_fogColor, clamp((dist - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0));
}
)";

}  // namespace

const char* const kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
out vec3 v_normal;
out vec4 v_color;
out float v_dist;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  // Normals follow the inverse transpose so that stretched boxes keep square shading.
  v_normal = transpose(inverse(mat3(model))) * a_normal;
  v_color = i_color;
  v_dist = distance(world.xyz, u_cameraPos);
  gl_Position = u_viewProj * world;
}
)";

const std::string kMeshFs = std::string(R"(#version 300 es
precision highp float;
in vec3 v_normal;
in vec4 v_color;
in float v_dist;
uniform int u_lit;
uniform vec3 u_toSun;
uniform vec3 u_sun;
uniform vec3 u_ambient;
out vec4 o_color;
)") + kFogFunction + R"(
void main() {
  vec3 c = v_color.rgb;
  if (u_lit == 1) {
    float d = max(dot(normalize(v_normal), u_toSun), 0.0);
    c *= u_ambient + u_sun * d;
  }
  o_color = vec4(applyFog(c, v_dist), v_color.a);
}
)";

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
  if (mode > 2.5) {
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
