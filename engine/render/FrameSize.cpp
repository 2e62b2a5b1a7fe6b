#include "engine/render/FrameSize.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/services/Display.h"

namespace qf {

glm::ivec2 frameSize(const Engine& engine) {
  if (const Display* display = engine.module<Display>()) {
    const Resolution r = display->resolutionVersion() > 0 ? display->resolution() : display->screenResolution();
    if (r.width >= 1 && r.height >= 1) return {r.width, r.height};
  }
  if (const Renderer* renderer = engine.module<Renderer>()) {
    const glm::ivec2 d = renderer->drawableSize();
    if (d.x >= 1 && d.y >= 1) return d;
  }
  return {432, 936};
}

}  // namespace qf
