/*
 * Fades a text label near given height bands of the screen: start() keeps its designed colour, and
 * lateUpdate() scales that colour's alpha by visibilityAt().
 */
#include "game/display/HudClearance.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameSize.h"
#include "engine/render/TextMesh.h"

void HudClearance::start() {
  if (const auto* label = gameObject().getComponent<qf::TextMesh>()) designed_ = label->color;
  started_ = true;
}

// The lowest result over the bands wins, and no bands gives 1. For a band from 0.8 to 1 and margin
// 0.1, y = 0.75 gives 0.5.
float HudClearance::visibilityAt(float y) const {
  float visible = 1.0f;
  for (const glm::vec2& band : bands) {
    const float outside = std::max(band.x - y, y - band.y);  // <= 0 inside the band
    // A margin of 0 makes a hard edge instead of dividing by zero.
    const float v = margin > 0.0f ? std::clamp(outside / margin, 0.0f, 1.0f) : (outside > 0.0f ? 1.0f : 0.0f);
    visible = std::min(visible, v);
  }
  return visible;
}

void HudClearance::lateUpdate() {
  auto* label = gameObject().getComponent<qf::TextMesh>();
  const qf::Camera* camera = qf::Camera::main(scene());
  if (!label || !camera || !started_) return;
  const glm::vec2 frame(qf::frameSize(engine()));
  if (frame.y <= 0.0f) return;
  const glm::vec3 at = camera->worldToScreenPoint(gameObject().transform().position(), frame);
  const float visible = at.z > 0.0f ? visibilityAt(at.y / frame.y) : 1.0f;
  // Restarting from the designed colour keeps the fade from compounding over frames.
  label->color = designed_;
  label->color.a = designed_.a * visible;
}

void HudClearance::describe(qf::SchemaBuilder<HudClearance>& s) {
  s.field("bands", &HudClearance::bands).field("margin", &HudClearance::margin);
}
