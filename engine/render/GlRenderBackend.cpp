/*
 * Executes a DrawList with OpenGL ES 3.0 and shows the result in a window. The constructor builds
 * the programs and the fixed vertex layouts; `draw` then sizes the offscreen targets, uploads
 * glyph changes and instances, and walks the commands in order, leaving a single-sampled picture
 * in the resolve target. `present` and `saveScreenshot` read that picture, so a `draw` of the same
 * frame size has to come before them. Meshes and textures are copied to the GPU on first use and
 * stay there until the backend goes. GL state carries over from one command to the next, so the
 * cases of the switch depend on each other.
 */
#include "engine/render/GlRenderBackend.h"

#include "engine/render/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include "engine/render/Gl.h"
#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Assert.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace qf {
namespace {

using namespace shaders;

// The GPU copy of one mesh. The VAO remembers the index buffer and the per-vertex layout, so a
// draw only binds it and points the instance attributes.
struct GpuMesh {
  MeshPtr mesh;  // kept alive so the cache key (its address) stays unique
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};


// The GL objects of the backend and what is needed to reuse them. The destructor calls GL, so the
// context has to be current when it runs; the programs go after its body, through their own
// destructors.
struct Gpu {
  GlProgram meshProgram, spriteProgram, skyProgram, particleProgram, textProgram, overlayProgram;
  // Textures are immutable once made: each is copied to the GPU on first use (and kept alive
  // here, so that its address stays a unique key).
  std::unordered_map<const Texture*, std::pair<TexturePtr, GLuint>> textures;
  GLuint skyVao = 0;  // no attributes: the triangle comes from gl_VertexID
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  // Holds the mesh instances at the start of a frame and the particles once a Particles command
  // has run.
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
  // 0 draws straight into the resolve target; above 1 the scene goes to `msFbo` first.
  int samples = 0;
  int maxFrameSide = 0;  // the longest frame side the GL can draw
  GLuint atlasTexture = 0;
  int atlasSize = 0;

  ~Gpu() {
    for (auto& [key, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    GLuint buffers[] = {instanceVbo, particleVbo, textVbo, overlayVbo};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {particleVao, textVao, overlayVao, skyVao};
    glDeleteVertexArrays(4, vaos);
    glDeleteTextures(1, &atlasTexture);
    for (auto& [key, entry] : textures) glDeleteTextures(1, &entry.second);
    releaseTargets();
  }

  // Also runs before anything has been made, and with only one of the two depth buffers present:
  // GL ignores the name 0 in delete calls. Zeroing the names afterwards keeps a second call
  // harmless and makes `ensureTargets` build again.
  void releaseTargets() {
    GLuint fbos[] = {msFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msColor, msDepth, resolveDepth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &resolveColor);
    msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = 0;
  }

  // Rebuilds the targets only when the frame size changes. Texture storage made with
  // glTexStorage2D cannot be resized, so the old objects are released and new ones made. The last
  // framebuffer built stays bound, so a caller binds its own afterwards.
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
    // Depth belongs to whichever target the scene is drawn into. Without multisampling that is the
    // resolve target; otherwise `msFbo` gets its own depth buffer below and the resolve target
    // needs none.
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
      // Same colour format and size as the resolve texture, which GL requires for the blit that
      // resolves the samples.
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

  // The glyph bitmap's changes, copied into the texture.
  void uploadAtlas(GlyphAtlas& atlas) {
    // First use or a new atlas size: the whole bitmap is sent under the same texture name, so the
    // pending region is taken and dropped, as its pixels are already included.
    if (atlasTexture == 0 || atlasSize != atlas.size()) {
      if (atlasTexture == 0) glGenTextures(1, &atlasTexture);
      atlasSize = atlas.size();
      glBindTexture(GL_TEXTURE_2D, atlasTexture);
      // GL's default minifying filter expects mipmaps, and with a single level the texture would
      // count as incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize, atlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels().data());
      (void)atlas.takeDirty();
      return;
    }
    const GlyphAtlas::Region r = atlas.takeDirty();
    if (r.empty()) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The pointer passed below is the start of the full bitmap, so GL is told how to find the
    // region inside it. For a region from (100, 40) to (132, 60) it skips 40 rows of `atlasSize`
    // bytes and 100 pixels, then reads 20 rows of 32.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, atlasSize);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.min.x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, r.min.y);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels().data());
    // Unpack settings are global to the context: left as they are, they would make the next
    // texture upload read from the wrong place.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  }

  // Finds the GPU copy of a mesh or makes it on first use. The vertices and indices are copied
  // once, so later changes to the same Mesh object do not reach the screen.
  GpuMesh& gpuMesh(const MeshPtr& mesh) {
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    g.mesh = mesh;
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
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
    // Indices are 16 bits wide, matching GL_UNSIGNED_SHORT in the draw call, so one mesh can
    // address at most 65536 vertices.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint16_t)), mesh->indices.data(), GL_STATIC_DRAW);
    // Attributes 2 to 5 are the four columns of the model matrix and 6 is the colour; a divisor of
    // 1 advances them once per instance instead of once per vertex. Their pointers are not set
    // here, so `pointInstances` has to run before each draw.
    for (GLuint a = 2; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    // The index buffer binding is part of the VAO, so it is unbound before other code can bind
    // another index buffer into it.
    glBindVertexArray(0);
    return meshes.emplace(mesh.get(), std::move(g)).first->second;
  }

  // The GPU copy of a library texture (made on first use; linear filtering, clamped edges).
  GLuint gpuTexture(const TexturePtr& texture) {
    if (auto it = textures.find(texture.get()); it != textures.end()) return it->second.second;
    const Texture& t = *texture;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures.emplace(&t, std::pair<TexturePtr, GLuint>(texture, id));
    return id;
  }

  // Points the instance attributes of the bound mesh VAO at `first` in the instance buffer.
  void pointInstances(std::size_t first) const {
    // glVertexAttribPointer records the buffer bound at the time of the call, so the instance
    // buffer is bound first. The batch start is put into the pointers because the ES 3.0 instanced
    // draw has no base instance: `first` = 3 gives 240 bytes, so the columns start at 240, 256,
    // 272 and 288 and the colour at 304.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const std::size_t base = first * sizeof(DrawInstance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), reinterpret_cast<void*>(base + offsetof(DrawInstance, color)));
  }

  // Replaces the buffer's contents with this frame's instances. The buffer keeps its name, and an
  // empty list uploads nothing.
  void uploadInstances(const std::vector<DrawInstance>& upload) {
    const auto bytes = static_cast<GLsizeiptr>(upload.size() * sizeof(DrawInstance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (bytes > instanceCapacity) {
      // At least doubles, so a slowly growing scene does not need a larger size every frame: with
      // room for 100 instances (8000 bytes), 101 need 8080 and get 16000, while 300 get exactly
      // 24000.
      instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan last frame's
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload.data());
  }
};

class GlRenderBackend final : public RenderBackend {
 public:
  GlRenderBackend(Window& window, const GlBackendDesc& desc);
  [[nodiscard]] glm::ivec2 drawableSize() const override { return window_.drawableSize(); }
  [[nodiscard]] int maxFrameSide() const override { return gpu_->maxFrameSide; }
  [[nodiscard]] glm::vec2 windowToFrame(glm::vec2 windowPoint, glm::ivec2 frame) const override;
  void draw(const DrawList& list, GlyphAtlas& atlas, const SceneLighting& light, glm::ivec2 frame) override;
  bool present(glm::ivec2 frame) override;
  [[nodiscard]] Status saveScreenshot(const std::filesystem::path& path, glm::ivec2 frame) const override;

 private:
  // Not owned: the window has to outlive the backend.
  Window& window_;
  std::unique_ptr<Gpu> gpu_;
};

// Needs the window's GL context to be current, as it compiles shaders and creates objects straight
// away. The frame targets are left to the first `draw`, which knows the size.
GlRenderBackend::GlRenderBackend(Window& window, const GlBackendDesc& desc) : window_(window), gpu_(std::make_unique<Gpu>()) {
  Gpu& g = *gpu_;
  g.meshProgram = GlProgram(kMeshVs, kMeshFs, "mesh");
  g.skyProgram = GlProgram(kSkyVs, kSkyFs, "sky");
  g.spriteProgram = GlProgram(kSpriteVs, kSpriteFs, "sprite");
  glGenVertexArrays(1, &g.skyVao);
  g.particleProgram = GlProgram(kParticleVs, kParticleFs, "particle");
  g.textProgram = GlProgram(kTextVs, kTextFs, "text");
  g.overlayProgram = GlProgram(kOverlayVs, kOverlayFs, "overlay");
  glGenBuffers(1, &g.instanceVbo);

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request of 1 or less means none, and a larger one is capped by the driver: 8 asked for with
  // a limit of 4 gives 4.
  g.samples = desc.msaaSamples > 1 ? std::min(desc.msaaSamples, static_cast<int>(maxSamples)) : 0;
  const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // These are GL implementations that run on the CPU; on them multisampling stays off unless the
  // description asks for it.
  const bool software = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
                        rendererName.find("SwiftShader") != std::string::npos;
  if (software && !desc.msaaOnSoftwareGl) g.samples = 0;
  // The frame is a colour texture with a depth renderbuffer, drawn through one viewport.
  GLint maxTexture = 0, maxRenderbuffer = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  // A frame has to fit each of these limits, so the smallest one counts: a texture limit of 16384
  // with a renderbuffer limit of 8192 gives 8192.
  g.maxFrameSide = std::min({maxTexture, maxRenderbuffer, maxViewport[0], maxViewport[1]});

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
  // Centre with size, and colour, one of each per particle. Only the divisors are set here; the
  // pointers into the shared instance buffer are set when particles are drawn.
  for (GLuint a : {2u, 3u}) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  // Scene text and overlay each have a buffer of their own, so their pointers are set once. They
  // stay valid when glBufferData later gives the buffer new storage, since the VAO refers to the
  // buffer by name.
  glGenVertexArrays(1, &g.textVao);
  glBindVertexArray(g.textVao);
  glGenBuffers(1, &g.textVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SceneTextVertex), reinterpret_cast<void*>(offsetof(SceneTextVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SceneTextVertex), reinterpret_cast<void*>(offsetof(SceneTextVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SceneTextVertex), reinterpret_cast<void*>(offsetof(SceneTextVertex, color)));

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

  spdlog::info("renderer: {} on {}, {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)), rendererName,
               g.samples > 1 ? fmt::format("{}x multisampling", g.samples) : std::string("no multisampling"));
}


// Maps a window point (y down) to frame pixels (y up), undoing the scaling and centring of
// `present`. With a 400 x 800 window, an 800 x 1600 drawable and a 400 x 400 frame, the scale is 2
// and the picture starts at (0, 400), so point (200, 400) becomes drawable pixel (400, 800) and
// frame pixel (200, 200). Points on the bars are not clamped: (200, 0) gives y = 600, above the
// frame.
glm::vec2 GlRenderBackend::windowToFrame(glm::vec2 windowPoint, glm::ivec2 frame) const {
  const glm::ivec2 win = window_.size(), drawable = window_.drawableSize();
  // An empty frame size stands for the drawable itself. If a size is still empty after that, the
  // point is returned unchanged, which avoids dividing by zero.
  if (frame.x < 1 || frame.y < 1) frame = drawable;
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

// Copies the resolved picture to the window as large as it fits with its proportions kept, centred
// between black bars. A 432 x 936 frame in a 1000 x 1000 drawable is scaled by about 1.068 to 462
// x 1000 and starts at x = 269. The same scale and centring are used in `windowToFrame`; change
// both together, or pointer positions drift from the picture.
bool GlRenderBackend::present(glm::ivec2 frameSize) {
  Gpu& g = *gpu_;
  const glm::ivec2 drawable = window_.drawableSize();
  const float scale = std::min(static_cast<float>(drawable.x) / static_cast<float>(frameSize.x),
                               static_cast<float>(drawable.y) / static_cast<float>(frameSize.y));
  const glm::ivec2 shown(static_cast<int>(std::lround(static_cast<float>(frameSize.x) * scale)),
                         static_cast<int>(std::lround(static_cast<float>(frameSize.y) * scale)));
  const glm::ivec2 origin = (drawable - shown) / 2;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable.x, drawable.y);
  // Only needed when bars are visible. The scissor test would limit the clear, so it is switched
  // off first.
  if (shown != drawable) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
  // Unscaled, the pixels are copied exactly; any other size is smoothed. Scaling is possible here
  // because the source is single-sampled: GL does not allow it when reading a multisampled
  // framebuffer.
  glBlitFramebuffer(0, 0, frameSize.x, frameSize.y, origin.x, origin.y, origin.x + shown.x, origin.y + shown.y,
                    GL_COLOR_BUFFER_BIT, shown == frameSize ? GL_NEAREST : GL_LINEAR);
  window_.present();
  return true;
}

// Draws the whole list into the offscreen target; nothing reaches the window until `present`. The
// glyph bitmap is uploaded before any command runs, because the text and overlay vertices already
// refer to places in it.
void GlRenderBackend::draw(const DrawList& list, GlyphAtlas& atlas, const SceneLighting& light, glm::ivec2 frameSize) {
  Gpu& g = *gpu_;
  g.ensureTargets(frameSize);
  g.uploadAtlas(atlas);
  const FrameView& v = list.view;
  const Color sky = v.sky;

  // Bound only now, since `ensureTargets` may have left another framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, g.samples > 1 ? g.msFbo : g.resolveFbo);
  glViewport(0, 0, frameSize.x, frameSize.y);
  // With a hazy sky the haze fills the frame first; the sky above the horizon comes later.
  const Color clear = v.haze ? v.horizon : sky;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClearDepthf(1.0f);
  // glClear respects the depth mask, so with writes off the old depth values would survive the
  // clear.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);  // the view mirrors z, so outward-wound triangles appear clockwise
  // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1 gives
  // 0.5 + 1 x 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // Far things fade into the haze at the horizon.
  const glm::vec3 fogColor = v.hasCamera ? glm::vec3(v.horizon.r, v.horizon.g, v.horizon.b) : glm::vec3(sky.r, sky.g, sky.b);
  // The uniforms every program of the 3D scene shares: the view and the fog into the sky.
  auto useInScene = [&](GlProgram& program) {
    // Uniforms belong to a program and glUniform writes to the current one, so the program is made
    // current first.
    program.use();
    glUniformMatrix4fv(program.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
    glUniform3fv(program.uniform("u_cameraPos"), 1, glm::value_ptr(v.cameraPosition));
    glUniform3fv(program.uniform("u_fogColor"), 1, glm::value_ptr(fogColor));
    glUniform2fv(program.uniform("u_fogRange"), 1, glm::value_ptr(v.fogRange));
  };
  // Without a camera no instances are uploaded and no scene uniforms are set.
  if (v.hasCamera) {
    g.uploadInstances(list.instances);
    useInScene(g.meshProgram);
    glUniform3fv(g.meshProgram.uniform("u_toSun"), 1, glm::value_ptr(light.toSun));
    glUniform3fv(g.meshProgram.uniform("u_sun"), 1, glm::value_ptr(light.sun));
    glUniform3fv(g.meshProgram.uniform("u_ambient"), 1, glm::value_ptr(light.ambient));
    glEnable(GL_DEPTH_TEST);
    // A later draw at exactly the same depth passes the test and covers the earlier one.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
  }
  // Mirrors whether GL is blending, so that a run of mesh commands switches state only where it
  // changes. A case that changes blending itself has to update it too.
  bool blending = false;
  for (const DrawCommand& c : list.commands) {
    switch (c.kind) {
      case DrawCommand::Kind::Meshes: {
        // Blended meshes are tested against depth but do not write it, so one see-through thing
        // does not hide another drawn after it.
        if (c.blended != blending) {
          blending = c.blended;
          if (blending) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
          } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
          }
        }
        GpuMesh& gm = g.gpuMesh(c.mesh);
        if (c.texture) {
          // The scene uniforms are set again for each textured command, while the mesh program got
          // its own once before the loop and keeps them when other programs are used in between.
          useInScene(g.spriteProgram);
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, g.gpuTexture(c.texture));
          glUniform1i(g.spriteProgram.uniform("u_texture"), 0);
          glUniform1f(g.spriteProgram.uniform("u_sliceBorder"), c.sliceBorder);
          glUniform1f(g.spriteProgram.uniform("u_sliceFraction"), c.texture->sliceFraction);
        } else {
          g.meshProgram.use();
        }
        if (c.mesh->doubleSided) {
          glDisable(GL_CULL_FACE);
        } else {
          glEnable(GL_CULL_FACE);
        }
        // Has to follow the program switch above, because it writes to the current program;
        // textured sprites have no such switch.
        if (!c.texture) glUniform1i(g.meshProgram.uniform("u_lit"), c.lit ? 1 : 0);
        glBindVertexArray(gm.vao);
        // The VAO has to be bound already, as the pointers are stored in it.
        g.pointInstances(c.first);
        glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(c.count));
        break;
      }
      case DrawCommand::Kind::Sky: {
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        g.skyProgram.use();
        glUniform3f(g.skyProgram.uniform("u_horizon"), v.horizon.r, v.horizon.g, v.horizon.b);
        glUniform3f(g.skyProgram.uniform("u_top"), sky.r, sky.g, sky.b);
        glUniform1f(g.skyProgram.uniform("u_horizonY"), v.horizonY);
        glBindVertexArray(g.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDepthMask(GL_TRUE);  // back to the opaque state
        // Matches the state just set, so a blended mesh command after the sky turns blending on
        // and depth writes off again.
        blending = false;
        break;
      }
      case DrawCommand::Kind::Particles: {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        blending = true;
        // Particles take over the instance buffer, and glBufferData discards the mesh instances
        // uploaded at the start of the frame. Mesh commands therefore have to come earlier in the
        // list.
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.particles.size() * sizeof(ParticleVertex)), list.particles.data(),
                     GL_STREAM_DRAW);
        // Records the new, possibly smaller, size; with the old value `uploadInstances` would
        // misjudge how much room there is.
        g.instanceCapacity = static_cast<GLsizeiptr>(list.particles.size() * sizeof(ParticleVertex));
        useInScene(g.particleProgram);
        glUniform3fv(g.particleProgram.uniform("u_right"), 1, glm::value_ptr(v.cameraRight));
        glUniform3fv(g.particleProgram.uniform("u_up"), 1, glm::value_ptr(v.cameraUp));
        glDisable(GL_CULL_FACE);
        glBindVertexArray(g.particleVao);
        // Done with both the particle VAO and the instance buffer bound: the first stores the
        // pointers, the second is what they read from.
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, centerSize)));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(c.count));
        break;
      }
      case DrawCommand::Kind::SceneText: {
        glEnable(GL_BLEND);
        // Labels are hidden by nearer things through the depth test but leave no depth of their
        // own.
        glDepthMask(GL_FALSE);
        blending = true;
        useInScene(g.textProgram);
        glUniform1i(g.textProgram.uniform("u_atlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.atlasTexture);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(g.textVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.sceneText.size() * sizeof(SceneTextVertex)), list.sceneText.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(c.count));
        break;
      }
      case DrawCommand::Kind::Overlay: {
        glDepthMask(GL_TRUE);
        // The overlay covers the scene whatever its depth, in list order. With the test off GL
        // writes no depth either, even though the mask is on. The test stays off until the next
        // frame with a camera.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        blending = true;
        g.overlayProgram.use();
        glUniform2f(g.overlayProgram.uniform("u_frame"), v.frame.x, v.frame.y);
        glUniform1i(g.overlayProgram.uniform("u_atlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.atlasTexture);
        glBindVertexArray(g.overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.overlay.size() * sizeof(OverlayVertex)), list.overlay.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(c.count));
        break;
      }
    }
  }
  // Leaves depth writes on and blending off, the state the next frame's opaque draws start from.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glDisable(GL_BLEND);

  // Averages the samples into the plain target. For a multisampled source GL requires both
  // rectangles to be the same, so scaling to the window is left to `present`.
  if (g.samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    glBlitFramebuffer(0, 0, frameSize.x, frameSize.y, 0, 0, frameSize.x, frameSize.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

// Reads the last drawn picture back from the resolve target and writes it as a PNG. `frame` has to
// be the size that was drawn, as the pixels are read from the corner of the target without
// scaling; bars in the window are not included.
Status GlRenderBackend::saveScreenshot(const std::filesystem::path& path, glm::ivec2 frame) const {
  // The resolve framebuffer is made by the first `draw`, so 0 means there is no picture to read.
  if (frame.x < 1 || gpu_->resolveFbo == 0) return Error{fmt::format("{}: no frame has been drawn yet", path.string())};
  const int w = frame.x, h = frame.y;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up, PNG rows top-down; the picture is opaque.
  std::vector<std::uint8_t> rows(pixels.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  // Copies whole rows in reverse: with h = 3, output row 0 comes from source row 2 and row 2 from
  // row 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.data() + static_cast<std::size_t>(h - 1 - y) * stride, stride, rows.data() + static_cast<std::size_t>(y) * stride);
  // Byte 3 of each pixel is its alpha, so the loop starts there and steps by 4.
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return writeRgbaPng(path, w, h, rows.data());
}

}  // namespace

std::unique_ptr<RenderBackend> makeGlRenderBackend(Window& window, const GlBackendDesc& desc) {
  return std::make_unique<GlRenderBackend>(window, desc);
}

}  // namespace qf
