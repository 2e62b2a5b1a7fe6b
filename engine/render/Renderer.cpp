#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameSize.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Window.h"
#include "engine/services/Display.h"

namespace qf {
namespace {

using namespace shaders;

// ---- data layouts --------------------------------------------------------------------------

struct Instance {
  glm::mat4 model;
  glm::vec4 color;
};
static_assert(sizeof(Instance) == 80);

struct ParticleInstance {
  glm::vec4 centerSize;
  glm::vec4 color;
};

struct TextVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

struct OverlayVertex {
  glm::vec2 position;
  glm::vec4 localHalf;
  glm::vec2 radiusMode;
  glm::vec2 uv;
  glm::vec4 color;
};

struct GpuMesh {
  MeshPtr mesh;  // kept alive so the cache key (its address) stays unique
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  float radius = 0.0f;  // bounding sphere around the model origin, for culling
};

// A kind of drawable: instances of one key share one draw call.
struct BatchKey {
  const Mesh* mesh;
  const Material* material;  // nullptr: sprite (unlit, colour per instance)
  friend bool operator==(const BatchKey&, const BatchKey&) = default;
};
struct BatchKeyHash {
  std::size_t operator()(const BatchKey& k) const {
    return std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.material);
  }
};

struct Batch {
  BatchKey key;
  MeshPtr mesh;
  bool lit = true;
  std::vector<Instance> instances;
};

struct TransparentItem {
  int order;
  float depth;
  std::uint64_t serial;
  BatchKey key;
  const MeshPtr* mesh;
  bool lit;
  Instance instance;
};

glm::vec4 toVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
      r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<glm::vec4, 6> p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& q : p) q /= glm::length(glm::vec3(q));
  return p;
}

bool sphereVisible(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float r) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

float maxScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

// ---- GPU state -----------------------------------------------------------------------------

struct Renderer::Gpu {
  GlProgram meshProgram, particleProgram, textProgram, overlayProgram;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  GLuint instanceVbo = 0;
  GLsizeiptr instanceCapacity = 0;
  GLuint particleVao = 0, particleVbo = 0;  // quad corners
  GLuint textVao = 0, textVbo = 0;
  GLuint overlayVao = 0, overlayVbo = 0;
  // Offscreen targets: multisampled scene target, resolved into a plain one that screenshots
  // read and the window shows.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  glm::ivec2 targetSize{0, 0};
  int samples = 0;
  std::unique_ptr<GlyphAtlas> atlas;
  MeshPtr quad;

  // Frame scratch, kept to reuse the allocations.
  std::unordered_map<BatchKey, std::size_t, BatchKeyHash> batchIndex;
  std::vector<Batch> batches;
  std::vector<TransparentItem> transparent;
  std::vector<Instance> upload;
  std::vector<ParticleInstance> particles;
  std::vector<std::pair<float, std::size_t>> particleOrder;
  std::vector<ParticleInstance> particleSorted;
  std::vector<TextVertex> textVertices;
  std::vector<OverlayVertex> overlayVertices;

  ~Gpu() {
    for (auto& [key, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    GLuint buffers[] = {instanceVbo, particleVbo, textVbo, overlayVbo};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {particleVao, textVao, overlayVao};
    glDeleteVertexArrays(3, vaos);
    releaseTargets();
  }

  void releaseTargets() {
    GLuint fbos[] = {msFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msColor, msDepth, resolveDepth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &resolveColor);
    msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = 0;
  }

  void ensureTargets(glm::ivec2 size) {
    if (size == targetSize && resolveFbo != 0) return;
    releaseTargets();
    targetSize = size;
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    if (samples <= 1) {
      glGenRenderbuffers(1, &resolveDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    }
    QF_ASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "frame target incomplete");
    if (samples > 1) {
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      QF_ASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "multisampled target incomplete");
    }
  }

  GpuMesh& gpuMesh(const MeshPtr& mesh) {
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    g.mesh = mesh;
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    g.radius = mesh->boundingRadius();
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)), mesh->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint16_t)), mesh->indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 2; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return meshes.emplace(mesh.get(), std::move(g)).first->second;
  }

  // Points the instance attributes of the bound mesh VAO at `first` in the instance buffer.
  void pointInstances(std::size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const std::size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
  }

  void uploadInstances() {
    const auto bytes = static_cast<GLsizeiptr>(upload.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan last frame's
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload.data());
  }
};

// ---- Renderer ------------------------------------------------------------------------------

RenderWorld* RenderWorld::of(Engine& engine) {
  Renderer* r = engine.module<Renderer>();
  return r ? &r->world() : nullptr;
}

Renderer::Renderer(Window& window, RendererDesc desc) : window_(window), desc_(std::move(desc)), gpu_(std::make_unique<Gpu>()) {
  Gpu& g = *gpu_;
  g.meshProgram = GlProgram(kMeshVs, kMeshFs, "mesh");
  g.particleProgram = GlProgram(kParticleVs, kParticleFs, "particle");
  g.textProgram = GlProgram(kTextVs, kTextFs, "text");
  g.overlayProgram = GlProgram(kOverlayVs, kOverlayFs, "overlay");
  glGenBuffers(1, &g.instanceVbo);

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  g.samples = desc_.msaaSamples > 1 ? std::min(desc_.msaaSamples, static_cast<int>(maxSamples)) : 0;
  const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool software = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
                        rendererName.find("SwiftShader") != std::string::npos;
  if (software && !desc_.msaaOnSoftwareGl) g.samples = 0;

  // Particle corners: a unit quad around the centre, instanced per particle.
  const float corners[] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f,
                           -0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f, -0.5f, 0.5f, 0.0f};
  glGenVertexArrays(1, &g.particleVao);
  glBindVertexArray(g.particleVao);
  glGenBuffers(1, &g.particleVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  for (GLuint a : {2u, 3u}) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &g.textVao);
  glBindVertexArray(g.textVao);
  glGenBuffers(1, &g.textVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(offsetof(TextVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(offsetof(TextVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(offsetof(TextVertex, color)));

  glGenVertexArrays(1, &g.overlayVao);
  glBindVertexArray(g.overlayVao);
  glGenBuffers(1, &g.overlayVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
  const auto ov = [](GLuint loc, GLint n, std::size_t off) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(off));
  };
  ov(0, 2, offsetof(OverlayVertex, position));
  ov(1, 4, offsetof(OverlayVertex, localHalf));
  ov(2, 2, offsetof(OverlayVertex, radiusMode));
  ov(3, 2, offsetof(OverlayVertex, uv));
  ov(4, 4, offsetof(OverlayVertex, color));
  glBindVertexArray(0);

  g.atlas = std::make_unique<GlyphAtlas>(desc_.regularFont, desc_.boldFont);
  g.quad = MeshLibrary::global().find("quad");
  spdlog::info("renderer: {} on {}, {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)), rendererName,
               g.samples > 1 ? fmt::format("{}x multisampling", g.samples) : std::string("no multisampling"));
}

Renderer::~Renderer() = default;

glm::ivec2 Renderer::drawableSize() const { return window_.drawableSize(); }

glm::vec2 Renderer::windowToFrame(glm::vec2 windowPoint) const {
  const glm::ivec2 win = window_.size(), drawable = window_.drawableSize();
  const glm::ivec2 frame = frameSize_.x > 0 ? frameSize_ : drawable;
  if (win.x < 1 || win.y < 1 || frame.x < 1 || frame.y < 1) return windowPoint;
  // Window points to drawable pixels (y up), then into the letterboxed frame.
  const glm::vec2 px(windowPoint.x * static_cast<float>(drawable.x) / static_cast<float>(win.x),
                     (static_cast<float>(win.y) - windowPoint.y) * static_cast<float>(drawable.y) / static_cast<float>(win.y));
  const float scale = std::min(static_cast<float>(drawable.x) / static_cast<float>(frame.x),
                               static_cast<float>(drawable.y) / static_cast<float>(frame.y));
  const glm::vec2 shown = glm::vec2(frame) * scale;
  const glm::vec2 origin = (glm::vec2(drawable) - shown) * 0.5f;
  return (px - origin) / scale;
}

void Renderer::beginFrame(Engine& engine) {
  if (Display* d = engine.module<Display>()) {
    const glm::ivec2 s = window_.drawableSize();
    d->setScreenResolution({s.x, s.y});
  }
}

void Renderer::afterLateUpdate(Engine& engine) {
  renderFrame(engine);
  if (Display* d = engine.module<Display>()) {
    for (const std::filesystem::path& p : d->takeScreenshotRequests()) {
      Status st = saveScreenshot(p);
      if (st) {
        spdlog::info("screenshot written to {}", p.string());
      } else {
        spdlog::warn("screenshot: {}", st.error());
      }
    }
  }
  if (!desc_.present) return;
  // Show the frame scaled into the window, keeping its shape.
  Gpu& g = *gpu_;
  const glm::ivec2 drawable = window_.drawableSize();
  const float scale = std::min(static_cast<float>(drawable.x) / static_cast<float>(frameSize_.x),
                               static_cast<float>(drawable.y) / static_cast<float>(frameSize_.y));
  const glm::ivec2 shown(static_cast<int>(std::lround(static_cast<float>(frameSize_.x) * scale)),
                         static_cast<int>(std::lround(static_cast<float>(frameSize_.y) * scale)));
  const glm::ivec2 origin = (drawable - shown) / 2;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable.x, drawable.y);
  if (shown != drawable) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
  glBlitFramebuffer(0, 0, frameSize_.x, frameSize_.y, origin.x, origin.y, origin.x + shown.x, origin.y + shown.y,
                    GL_COLOR_BUFFER_BIT, shown == frameSize_ ? GL_NEAREST : GL_LINEAR);
  ++stats_.drawCalls;
  window_.present();
}

void Renderer::renderFrame(Engine& engine) {
  Gpu& g = *gpu_;
  stats_ = RenderStats{.frames = stats_.frames + 1};
  g.atlas->beginFrame();

  frameSize_ = glm::max(frameSize(engine), glm::ivec2(1));
  g.ensureTargets(frameSize_);
  const glm::vec2 frame(frameSize_);

  Scene& scene = engine.scene();
  const Camera* camera = Camera::main(scene);
  Color sky = camera ? camera->skyColor() : Color::fromBytes(120, 200, 255);
  if (!camera)
    if (MaterialPtr m = MaterialLibrary::global().find("skyMat")) sky = m->color;

  glBindFramebuffer(GL_FRAMEBUFFER, g.samples > 1 ? g.msFbo : g.resolveFbo);
  glViewport(0, 0, frameSize_.x, frameSize_.y);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);  // the view mirrors z, so outward-wound triangles appear clockwise
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  if (camera) {
    const glm::mat4 view = camera->viewMatrix();
    const glm::mat4 viewProj = camera->projectionMatrix(frame.x / frame.y) * view;
    const glm::vec3 camPos = camera->transform().position();
    const glm::vec3 camForward = camera->transform().forward();
    const auto planes = frustumPlanes(viewProj);

    // Gather instances: opaque ones into batches, see-through ones into a list to sort.
    for (Batch& b : g.batches) b.instances.clear();
    g.transparent.clear();
    auto batchFor = [&](const BatchKey& key, const MeshPtr& mesh, bool lit) -> Batch& {
      auto it = g.batchIndex.find(key);
      if (it == g.batchIndex.end()) {
        it = g.batchIndex.emplace(key, g.batches.size()).first;
        g.batches.push_back(Batch{key, mesh, lit, {}});
      }
      Batch& b = g.batches[it->second];
      b.mesh = mesh;
      b.lit = lit;
      return b;
    };
    static const Material kDefaultMaterial{};
    for (MeshRenderer* r : world_.meshes.items()) {
      if (!r->mesh) continue;
      const Material* mat = r->sharedMaterial() ? r->sharedMaterial() : &kDefaultMaterial;
      const glm::mat4& model = r->transform().localToWorld();
      const glm::vec3 centre(model[3]);
      if (!sphereVisible(planes, centre, g.gpuMesh(r->mesh).radius * maxScale(model))) {
        ++stats_.culled;
        continue;
      }
      const BatchKey key{r->mesh.get(), mat};
      if (mat->blends()) {
        g.transparent.push_back({0, glm::dot(centre - camPos, camForward), r->serial(), key, &r->mesh, mat->lit, {model, toVec(mat->color)}});
      } else {
        batchFor(key, r->mesh, mat->lit).instances.push_back({model, toVec(mat->color)});
      }
    }
    const float quadRadius = g.quad->boundingRadius();
    for (SpriteRenderer* s : world_.sprites.items()) {
      if (s->color.a <= 0.0f) continue;
      const glm::mat4 model = glm::scale(s->transform().localToWorld(), glm::vec3(s->size, 1.0f));
      const glm::vec3 centre(model[3]);
      if (!sphereVisible(planes, centre, quadRadius * maxScale(model))) {
        ++stats_.culled;
        continue;
      }
      const BatchKey key{g.quad.get(), nullptr};
      if (s->color.a < 1.0f) {
        g.transparent.push_back({s->sortingOrder, glm::dot(centre - camPos, camForward), s->serial(), key, &g.quad, false, {model, toVec(s->color)}});
      } else {
        batchFor(key, g.quad, false).instances.push_back({model, toVec(s->color)});
      }
    }
    std::sort(g.transparent.begin(), g.transparent.end(), [](const TransparentItem& a, const TransparentItem& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.serial < b.serial;
    });

    // One upload for every instance of the frame: opaque batches first, then the sorted list.
    g.upload.clear();
    for (const Batch& b : g.batches) g.upload.insert(g.upload.end(), b.instances.begin(), b.instances.end());
    const std::size_t transparentBase = g.upload.size();
    for (const TransparentItem& t : g.transparent) g.upload.push_back(t.instance);
    g.uploadInstances();
    stats_.instances = static_cast<int>(g.upload.size());

    g.meshProgram.use();
    glUniformMatrix4fv(g.meshProgram.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(g.meshProgram.uniform("u_cameraPos"), 1, glm::value_ptr(camPos));
    const glm::vec3 toSun = -glm::normalize(desc_.sunDirection);
    glUniform3fv(g.meshProgram.uniform("u_toSun"), 1, glm::value_ptr(toSun));
    const glm::vec3 sun = glm::vec3(toVec(desc_.sunColor)) * desc_.sunIntensity;
    const glm::vec3 ambient = glm::vec3(toVec(desc_.ambientColor)) * desc_.ambientIntensity;
    glUniform3fv(g.meshProgram.uniform("u_sun"), 1, glm::value_ptr(sun));
    glUniform3fv(g.meshProgram.uniform("u_ambient"), 1, glm::value_ptr(ambient));
    const glm::vec3 fogColor(sky.r, sky.g, sky.b);
    const glm::vec2 fogRange(camera->fogStart, camera->fogEnd);
    glUniform3fv(g.meshProgram.uniform("u_fogColor"), 1, glm::value_ptr(fogColor));
    glUniform2fv(g.meshProgram.uniform("u_fogRange"), 1, glm::value_ptr(fogRange));

    auto drawRun = [&](const MeshPtr& mesh, bool lit, std::size_t first, std::size_t count) {
      GpuMesh& gm = g.gpuMesh(mesh);
      if (mesh->doubleSided) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
      }
      glUniform1i(g.meshProgram.uniform("u_lit"), lit ? 1 : 0);
      glBindVertexArray(gm.vao);
      g.pointInstances(first);
      glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
      ++stats_.drawCalls;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    std::size_t first = 0;
    for (const Batch& b : g.batches) {
      if (!b.instances.empty()) drawRun(b.mesh, b.lit, first, b.instances.size());
      first += b.instances.size();
    }

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < g.transparent.size();) {
      std::size_t j = i + 1;
      while (j < g.transparent.size() && g.transparent[j].key == g.transparent[i].key) ++j;
      drawRun(*g.transparent[i].mesh, g.transparent[i].lit, transparentBase + i, j - i);
      i = j;
    }

    // Particles of every emitter in one draw, far ones first.
    g.particles.clear();
    for (ParticleEmitter* e : world_.particles.items())
      for (const Particle& p : e->particles()) g.particles.push_back({glm::vec4(p.position, p.size), toVec(e->colorOf(p))});
    if (!g.particles.empty()) {
      g.particleOrder.clear();
      for (std::size_t i = 0; i < g.particles.size(); ++i)
        g.particleOrder.emplace_back(glm::dot(glm::vec3(g.particles[i].centerSize) - camPos, camForward), i);
      std::stable_sort(g.particleOrder.begin(), g.particleOrder.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      g.particleSorted.clear();
      for (const auto& [d, i] : g.particleOrder) g.particleSorted.push_back(g.particles[i]);
      glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.particleSorted.size() * sizeof(ParticleInstance)), g.particleSorted.data(), GL_STREAM_DRAW);
      g.instanceCapacity = static_cast<GLsizeiptr>(g.particleSorted.size() * sizeof(ParticleInstance));
      g.particleProgram.use();
      glUniformMatrix4fv(g.particleProgram.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniform3fv(g.particleProgram.uniform("u_cameraPos"), 1, glm::value_ptr(camPos));
      const glm::vec3 right = camera->transform().right(), up = camera->transform().up();
      glUniform3fv(g.particleProgram.uniform("u_right"), 1, glm::value_ptr(right));
      glUniform3fv(g.particleProgram.uniform("u_up"), 1, glm::value_ptr(up));
      glUniform3fv(g.particleProgram.uniform("u_fogColor"), 1, glm::value_ptr(fogColor));
      glUniform2fv(g.particleProgram.uniform("u_fogRange"), 1, glm::value_ptr(fogRange));
      glDisable(GL_CULL_FACE);
      glBindVertexArray(g.particleVao);
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(offsetof(ParticleInstance, centerSize)));
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g.particleSorted.size()));
      ++stats_.drawCalls;
      stats_.particles = static_cast<int>(g.particleSorted.size());
    }

    // Scene labels: glyph quads in each label's own plane, all in one draw.
    g.textVertices.clear();
    for (TextMesh* t : world_.texts.items()) {
      if (t->text.empty() || t->color.a <= 0.0f || !(t->size > 0.0f)) continue;
      constexpr float kLabelPixels = 64.0f;  // glyph resolution used for labels
      const float alignX = t->align == TextAlign::Left ? 0.0f : t->align == TextAlign::Right ? 1.0f : 0.5f;
      const TextLayout layout = g.atlas->layout(t->text, kLabelPixels, t->bold, alignX);
      // World units per layout pixel, so that one line is `size` tall.
      const float lines = static_cast<float>(std::count(t->text.begin(), t->text.end(), '\n') + 1);
      const float lineHeight = layout.size.y > 0.0f ? layout.size.y / lines : kLabelPixels;
      const float unit = t->size / lineHeight;
      const glm::mat4& model = t->transform().localToWorld();
      const float top = layout.size.y * 0.5f;
      const glm::vec4 c = toVec(t->color);
      for (const GlyphQuad& q : layout.quads) {
        // A camera looking along +z has +x on its right, so the layout's x runs along local +x.
        auto at = [&](float x, float y) { return glm::vec3(model * glm::vec4(x * unit, (y + top) * unit, 0.0f, 1.0f)); };
        const TextVertex a{at(q.min.x, q.min.y), {q.uvMin.x, q.uvMin.y}, c}, b{at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, c},
            cc{at(q.max.x, q.max.y), {q.uvMax.x, q.uvMax.y}, c}, d{at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, c};
        g.textVertices.insert(g.textVertices.end(), {a, b, cc, a, cc, d});
      }
      stats_.glyphs += static_cast<int>(layout.quads.size());
    }
    if (!g.textVertices.empty()) {
      g.textProgram.use();
      glUniformMatrix4fv(g.textProgram.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniform3fv(g.textProgram.uniform("u_cameraPos"), 1, glm::value_ptr(camPos));
      glUniform3fv(g.textProgram.uniform("u_fogColor"), 1, glm::value_ptr(fogColor));
      glUniform2fv(g.textProgram.uniform("u_fogRange"), 1, glm::value_ptr(fogRange));
      glUniform1i(g.textProgram.uniform("u_atlas"), 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, g.atlas->texture());
      glDisable(GL_CULL_FACE);
      glBindVertexArray(g.textVao);
      glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.textVertices.size() * sizeof(TextVertex)), g.textVertices.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.textVertices.size()));
      ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
  }

  // Overlay: shapes and text in painter's order, one draw.
  g.overlayVertices.clear();
  if (const OverlayList* overlay = engine.module<OverlayList>()) {
    auto quadVerts = [&](glm::vec2 mn, glm::vec2 mx, glm::vec2 centre, glm::vec2 half, float radius, float mode,
                         glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color) {
      auto v = [&](float x, float y, float u, float w) {
        return OverlayVertex{{x, y}, {x - centre.x, y - centre.y, half.x, half.y}, {radius, mode}, {u, w}, color};
      };
      const OverlayVertex a = v(mn.x, mn.y, uvMin.x, uvMin.y), b = v(mx.x, mn.y, uvMax.x, uvMin.y),
                          c = v(mx.x, mx.y, uvMax.x, uvMax.y), d = v(mn.x, mx.y, uvMin.x, uvMax.y);
      g.overlayVertices.insert(g.overlayVertices.end(), {a, b, c, a, c, d});
    };
    for (const OverlayCommand& cmd : overlay->commands()) {
      if (const auto* r = std::get_if<OverlayRect>(&cmd)) {
        if (!(r->max.x > r->min.x && r->max.y > r->min.y) || r->color.a <= 0.0f) continue;
        const float fill = std::clamp(r->fill, 0.0f, 1.0f);
        if (fill <= 0.0f) continue;
        const glm::vec2 centre = (r->min + r->max) * 0.5f, half = (r->max - r->min) * 0.5f;
        glm::vec2 mn = r->min, mx = r->max;
        const float w = (r->max.x - r->min.x) * fill;
        if (r->fillOrigin == FillOrigin::Left) {
          mx.x = r->min.x + w;
        } else {
          mn.x = r->max.x - w;
        }
        const float mode = r->shape == OverlayShape::Circle ? 2.0f : r->shape == OverlayShape::Rounded ? 1.0f : 0.0f;
        const float radius = std::clamp(r->cornerRadius, 0.0f, std::min(half.x, half.y));
        quadVerts(mn, mx, centre, half, radius, mode, glm::vec2(0.0f), glm::vec2(0.0f), toVec(r->color));
      } else if (const auto* t = std::get_if<OverlayText>(&cmd)) {
        if (t->text.empty() || !(t->fontSize > 0.0f)) continue;
        const float alignX = t->align == TextAlign::Left ? 0.0f : t->align == TextAlign::Right ? 1.0f : 0.5f;
        const TextLayout layout = g.atlas->layout(t->text, t->fontSize, t->bold, alignX);
        const float anchorX = t->align == TextAlign::Left ? t->min.x : t->align == TextAlign::Right ? t->max.x : (t->min.x + t->max.x) * 0.5f;
        const float top = t->valign == TextVAlign::Top      ? t->max.y
                          : t->valign == TextVAlign::Bottom ? t->min.y + layout.size.y
                                                            : (t->min.y + t->max.y + layout.size.y) * 0.5f;
        const glm::vec2 origin(std::round(anchorX), std::round(top));
        auto emit = [&](glm::vec2 offset, const Color& color) {
          for (const GlyphQuad& q : layout.quads)
            quadVerts(origin + offset + q.min, origin + offset + q.max, glm::vec2(0.0f), glm::vec2(1.0f), 0.0f, 3.0f, q.uvMin, q.uvMax, toVec(color));
        };
        if (t->outlineWidth > 0.0f && t->outlineColor.a > 0.0f) {
          // An outline from copies of the text around it: eight directions (sixteen for thick outlines).
          const int steps = t->outlineWidth > 2.5f ? 16 : 8;
          for (int k = 0; k < steps; ++k) {
            const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(steps);
            emit(glm::vec2(std::cos(a), std::sin(a)) * t->outlineWidth, t->outlineColor);
          }
        }
        emit(glm::vec2(0.0f), t->color);
        stats_.glyphs += static_cast<int>(layout.quads.size());
      }
    }
  }
  if (!g.overlayVertices.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    g.overlayProgram.use();
    glUniform2f(g.overlayProgram.uniform("u_frame"), frame.x, frame.y);
    glUniform1i(g.overlayProgram.uniform("u_atlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas->texture());
    glBindVertexArray(g.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.overlayVertices.size() * sizeof(OverlayVertex)), g.overlayVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.overlayVertices.size()));
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);

  if (g.samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    glBlitFramebuffer(0, 0, frameSize_.x, frameSize_.y, 0, 0, frameSize_.x, frameSize_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

Status Renderer::saveScreenshot(const std::filesystem::path& path) const {
  if (frameSize_.x < 1 || gpu_->resolveFbo == 0) return Error{fmt::format("{}: no frame has been drawn yet", path.string())};
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Error{fmt::format("{}: cannot create the folder: {}", path.string(), ec.message())};
  }
  const int w = frameSize_.x, h = frameSize_.y;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up, PNG rows top-down; the picture is opaque.
  std::vector<std::uint8_t> rows(pixels.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.data() + static_cast<std::size_t>(h - 1 - y) * stride, stride, rows.data() + static_cast<std::size_t>(y) * stride);
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), w, h, 32, static_cast<int>(stride), SDL_PIXELFORMAT_RGBA32);
  if (!s) return Error{fmt::format("{}: {}", path.string(), SDL_GetError())};
  const int rc = IMG_SavePNG(s, path.string().c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return Error{fmt::format("{}: cannot write the PNG: {}", path.string(), IMG_GetError())};
  return {};
}

}  // namespace qf
