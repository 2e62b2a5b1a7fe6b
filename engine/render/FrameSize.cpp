#include "engine/render/FrameSize.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/services/Display.h"

namespace qf {

glm::ivec2 frameSize(const Engine& engine) {
  const Display* display = engine.module<Display>();
  if (display && display->resolutionVersion() > 0) {
    const Resolution r = display->resolution();
    if (r.width >= 1 && r.height >= 1) return {r.width, r.height};
  }
  // The window is the screen whenever there is one (the Display hears of it a frame later).
  if (const Renderer* renderer = engine.module<Renderer>()) {
    const glm::ivec2 d = renderer->drawableSize();
    if (d.x >= 1 && d.y >= 1) return d;
  }
  if (display) {
    const Resolution r = display->screenResolution();
    if (r.width >= 1 && r.height >= 1) return {r.width, r.height};
  }
  return {432, 936};
}

}  // namespace qf
