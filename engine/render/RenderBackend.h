#pragma once
// RenderBackend: what executes a frame's DrawList. The renderer's own code (culling, batching,
// sorting, text and overlay layout, draw counting) is the same whatever backend runs it: the GL
// backend draws into an OpenGL ES 3 context; the null backend draws nothing, so tests and tools
// run that same code headless, without a window.

#include <filesystem>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Result.h"

namespace qf {

class DrawList;
class GlyphAtlas;

/// The scene's light, ready for the shaders.
struct SceneLighting {
  glm::vec3 toSun{0.0f, 1.0f, 0.0f};  ///< unit direction towards the sun
  glm::vec3 sun{0.5f};                ///< sun colour times its strength
  glm::vec3 ambient{0.6f};            ///< ambient colour times its strength
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// The window's drawable size in pixels ({0, 0} without a window).
  [[nodiscard]] virtual glm::ivec2 drawableSize() const = 0;
  /// The longest side of a frame this backend can draw, in pixels (0: no limit, as it draws
  /// nothing). draw() needs a frame within it.
  [[nodiscard]] virtual int maxFrameSide() const = 0;
  /// A window position (screen points, origin top left) in pixels of a frame of `frame` shown
  /// letterboxed in the window (origin bottom left, y up). Without a window: unchanged.
  [[nodiscard]] virtual glm::vec2 windowToFrame(glm::vec2 windowPoint, glm::ivec2 frame) const = 0;
  /// Draws `list` into a frame of `frame` pixels, kept for present() and saveScreenshot().
  virtual void draw(const DrawList& list, GlyphAtlas& atlas, const SceneLighting& light, glm::ivec2 frame) = 0;
  /// Shows the last frame in the window, scaled to fit and keeping its shape. Returns whether a
  /// draw call did it (none without a window).
  virtual bool present(glm::ivec2 frame) = 0;
  /// Writes the last frame as a PNG (folders created as needed); fails naming the path.
  [[nodiscard]] virtual Status saveScreenshot(const std::filesystem::path& path, glm::ivec2 frame) const = 0;
};

/// A backend that draws nothing and has no window (headless tests of the renderer's own code).
[[nodiscard]] std::unique_ptr<RenderBackend> makeNullRenderBackend();

}  // namespace qf
