/*
 * Empties the overlay and takes the current frame size each frame.
 */
#include "engine/render/OverlayList.h"

#include "engine/render/FrameSize.h"

namespace qf {

void OverlayList::beginFrame(Engine& engine) {
  clear();
  screenSize_ = glm::vec2(frameSize(engine));
}

}  // namespace qf
