/*
 * Takes one frame from the scene to the window. beginFrame passes the window's size to the
 * Display; afterLateUpdate calls renderFrame, which builds list_ from the live drawables, camera
 * and overlay and has the backend draw it, then serves screenshots and presents. renderFrame sets
 * frameSize_, and presenting, screenshots and windowToFrame reuse it, so they refer to the last
 * frame drawn.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameSize.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/OverlayList.h"
#include "engine/services/Display.h"

namespace qf {

std::string fontFile(bool bold, const std::string& assetsDir) {
  const std::string dir = assetsDir.empty() ? std::string(QF_BUILD_TREE_ASSETS_DIR) : assetsDir;
  return dir + (bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf");
}

RenderWorld* RenderWorld::of(Engine& engine) {
  Renderer* r = engine.module<Renderer>();
  return r ? &r->world() : nullptr;
}

// Moving `desc` leaves its int and bool fields readable, so the order in which the two arguments
// are evaluated does not matter; a string field read here could already be empty.
Renderer::Renderer(Window& window, RendererDesc desc)
    : Renderer(makeGlRenderBackend(window, GlBackendDesc{.msaaSamples = desc.msaaSamples, .msaaOnSoftwareGl = desc.msaaOnSoftwareGl}),
               std::move(desc)) {}

// The atlas reads its fonts from desc_, as `desc` has been moved from; desc_ must stay declared
// before atlas_.
Renderer::Renderer(std::unique_ptr<RenderBackend> backend, RendererDesc desc)
    : backend_(std::move(backend)),
      desc_(std::move(desc)),
      atlas_(std::make_unique<GlyphAtlas>(desc_.regularFont, desc_.boldFont)),
      quad_(MeshLibrary::global().find("quad")) {}

Renderer::~Renderer() = default;

glm::ivec2 Renderer::drawableSize() const { return backend_->drawableSize(); }

int Renderer::maxFrameSide() const { return backend_->maxFrameSide(); }

glm::vec2 Renderer::windowToFrame(glm::vec2 windowPoint) const { return backend_->windowToFrame(windowPoint, frameSize_); }

void Renderer::beginFrame(Engine& engine) {
  const glm::ivec2 s = backend_->drawableSize();
  if (s.x < 1 || s.y < 1) return;  // no window: the Display keeps its screen
  if (Display* d = engine.module<Display>()) d->setScreenResolution({s.x, s.y});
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
  // Counted after renderFrame, which overwrites drawCalls.
  if (desc_.present && backend_->present(frameSize_)) ++stats_.drawCalls;  // the copy into the window
}

void Renderer::renderFrame(Engine& engine) {
  // The frame count is carried across the reset; the other counts start again from zero.
  const std::uint64_t frames = stats_.frames + 1;
  stats_ = RenderStats{};
  stats_.frames = frames;
  atlas_->beginFrame();
  // At least 1 x 1, as the overlay shader divides by the frame size.
  frameSize_ = glm::max(frameSize(engine), glm::ivec2(1));
  list_.build(world_, Camera::main(engine.scene()), glm::vec2(frameSize_), quad_, *atlas_, engine.module<OverlayList>());
  // sunDirection is the way the light travels, so it is negated: (0, -2, 0) gives toSun (0, 1, 0).
  // It must not be zero, which cannot be normalized.
  const SceneLighting light{
      .toSun = -glm::normalize(desc_.sunDirection),
      .sun = glm::vec3(desc_.sunColor.r, desc_.sunColor.g, desc_.sunColor.b) * desc_.sunIntensity,
      .ambient = glm::vec3(desc_.ambientColor.r, desc_.ambientColor.g, desc_.ambientColor.b) * desc_.ambientIntensity,
  };
  if (!warmedUp_) {
    warmedUp_ = true;
    backend_->draw(DrawList::warmUp(quad_, glm::vec2(frameSize_)), *atlas_, light, frameSize_);
  }
  backend_->draw(list_, *atlas_, light, frameSize_);
  // Assigns only the base part, so `frames` survives.
  static_cast<DrawListStats&>(stats_) = list_.stats;
  stats_.drawCalls = static_cast<int>(list_.commands.size());
}

Status Renderer::saveScreenshot(const std::filesystem::path& path) const { return backend_->saveScreenshot(path, frameSize_); }

}  // namespace qf
