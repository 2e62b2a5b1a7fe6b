#pragma once
// GlRenderBackend: executes DrawLists with OpenGL ES 3.0 in a window's context. It owns every GL
// object of the renderer (programs, buffers, the glyph texture, the offscreen frame targets):
// the frame is drawn multisampled where the GL offers it, resolved into a plain target that
// screenshots read, and scaled into the window keeping its shape.

#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace qf {

class Window;

/// GL settings.
struct GlBackendDesc {
  /// Multisample count (0 or 1: off); lowered to what the GL offers.
  int msaaSamples = 4;
  /// Multisampling on a software rasterizer (Mesa llvmpipe/softpipe, SwiftShader) costs about as
  /// much as drawing the frame several times over, so by default only GPUs get it.
  bool msaaOnSoftwareGl = false;
};

/// A backend drawing in `window`'s GL context, which must be current and outlive the backend.
[[nodiscard]] std::unique_ptr<RenderBackend> makeGlRenderBackend(Window& window, const GlBackendDesc& desc);

}  // namespace qf
