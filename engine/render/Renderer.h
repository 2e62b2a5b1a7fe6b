#pragma once
// Renderer: the server that draws the scene and the overlay, through a backend: OpenGL ES 3.0 in
// a window, or none (headless tests: the same culling, batching, sorting, layout and counting).
//
// Each frame (afterLateUpdate, after every behaviour's lateUpdate) it draws, from the main
// camera (Camera::main):
//   1. the sky: the frame is cleared to the camera's sky colour;
//   2. opaque meshes and opaque sprites, one instanced draw per (mesh, material) pair, each
//      instance carrying its transform and colour -- so the number of draw calls depends on how
//      many kinds of things are on screen, not on how many there are of each;
//   3. see-through meshes and sprites, back to front, consecutive instances of one kind merged
//      into one draw; then particles (one draw) and scene labels (one draw);
//   4. the overlay (OverlayList, the UI), one draw for its shapes and text.
// Lighting is one directional sun plus ambient light; objects fade into the sky colour with
// distance (fog). The frame is drawn multisampled where the GL offers it, at the frame size of
// FrameSize.h, then scaled into the window keeping its aspect ratio (bars on the sides if the
// window's shape differs). Screenshot requests of the Display are served after drawing. A
// resolution the game asks for through the Display becomes the frame size; its full-screen flag
// is left to the player on a desktop (the window keeps the size and mode the player gave it).
//
// The renderer reads components only; it never changes them. Its GL objects stay inside the GL
// backend (GlRenderBackend.h); what a frame draws is its DrawList (DrawList.h).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderWorld.h"

namespace qf {

class GlyphAtlas;
class Window;

/// Renderer settings.
/// The text font shipped in an assets folder: `assetsDir`/fonts/DejaVuSans.ttf (or -Bold.ttf);
/// an empty `assetsDir` means the build tree's assets.
[[nodiscard]] std::string fontFile(bool bold, const std::string& assetsDir = {});

struct RendererDesc {
  /// Multisample count (0 or 1: off); lowered to what the GL offers.
  int msaaSamples = 4;
  /// Multisampling on a software rasterizer (Mesa llvmpipe/softpipe, SwiftShader) costs about
  /// as much as drawing the frame several times over, so by default it is used only where a GPU
  /// does it (phones' tiled GPUs resolve it almost for free).
  bool msaaOnSoftwareGl = false;
  /// Direction the sunlight travels, world space (need not be unit length).
  glm::vec3 sunDirection{-0.35f, -1.0f, 0.5f};
  /// Sun and ambient light colours times their strengths (lit colour = base x (ambient + sun x cos)).
  Color sunColor{1.0f, 0.98f, 0.94f, 1.0f};
  float sunIntensity = 0.5f;
  Color ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
  float ambientIntensity = 0.62f;
  /// Fonts for overlay and scene text (TrueType files). The defaults are the fonts shipped in the
  /// build tree's assets; a program that found its assets elsewhere passes fontFile() of them.
  std::string regularFont = fontFile(false);
  std::string boldFont = fontFile(true);
  /// Shows each frame in the window after drawing it (off: draw offscreen only, e.g. tests).
  bool present = true;
};

/// Counts of the last drawn frame: the draw list's (instances, culled, particles, glyphs,
/// triangles) and the draw calls they took.
struct RenderStats : DrawListStats {
  /// GL draw calls, the final copy into the window included.
  int drawCalls = 0;
  /// Frames drawn so far.
  std::uint64_t frames = 0;
};

class Renderer : public EngineModule {
 public:
  /// Draws with OpenGL in `window`'s context (which must outlive the renderer).
  explicit Renderer(Window& window, RendererDesc desc = {});
  /// Draws through `backend` (makeNullRenderBackend() for headless tests).
  Renderer(std::unique_ptr<RenderBackend> backend, RendererDesc desc = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// The live drawables (components join and leave it themselves).
  [[nodiscard]] RenderWorld& world() { return world_; }
  /// Counts of the last drawn frame.
  [[nodiscard]] const RenderStats& stats() const { return stats_; }
  /// What the last frame drew.
  [[nodiscard]] const DrawList& drawList() const { return list_; }
  /// The window's drawable size in pixels ({0, 0} without a window).
  [[nodiscard]] glm::ivec2 drawableSize() const;
  /// The longest frame side the backend can draw, in pixels (0: no limit).
  [[nodiscard]] int maxFrameSide() const;
  /// Size of the last drawn frame in pixels (0 x 0 before the first).
  [[nodiscard]] glm::ivec2 lastFrameSize() const { return frameSize_; }
  /// Converts a window position (screen points, origin top left, as SDL reports the mouse) to
  /// frame pixels (origin bottom left, y up). Points in the bars beside the frame come out
  /// outside 0..frame size.
  [[nodiscard]] glm::vec2 windowToFrame(glm::vec2 windowPoint) const;

  /// Writes the last drawn frame as a PNG (folders created as needed). Fails, naming the path,
  /// before the first frame or when the file cannot be written.
  [[nodiscard]] Status saveScreenshot(const std::filesystem::path& path) const;

  /// Reports the window's size to the Display as the screen size.
  void beginFrame(Engine& engine) override;
  /// Draws the frame, serves screenshot requests and presents.
  void afterLateUpdate(Engine& engine) override;
  /// Draws the engine's current scene and overlay now, without presenting (tests, tools).
  void renderFrame(Engine& engine);

 private:
  std::unique_ptr<RenderBackend> backend_;
  RendererDesc desc_;
  RenderWorld world_;
  RenderStats stats_;
  glm::ivec2 frameSize_{0, 0};
  std::unique_ptr<GlyphAtlas> atlas_;
  MeshPtr quad_;
  DrawList list_;
  bool warmedUp_ = false;  // the first frame draws DrawList::warmUp() first
};

}  // namespace qf
