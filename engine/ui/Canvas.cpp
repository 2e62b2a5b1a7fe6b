/*
 * Derives one uniform scale from the screen and reference sizes and writes it to the canvas
 * object's transform. Scale and size are computed afresh on each call, so changed fields show in
 * them at once, while the transform follows only when applyScale() runs.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiModule.h"

namespace qf {

float Canvas::scaleFactorFor(glm::vec2 screen) const {
  if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
    return 1.0f;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending in log space makes a 0.5 match treat "twice as wide" and "twice as tall" alike.
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // With match 0.5, a screen twice the reference width and of equal height has logs 1 and 0,
  // blended to 0.5: a scale of about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

glm::vec2 Canvas::screenSize() const {
  if (attached() && scene().isLive()) return UiModule::screenSizeOf(engine());
  return referenceResolution;
}

float Canvas::scaleFactor() const { return scaleFactorFor(screenSize()); }

glm::vec2 Canvas::size() const {
  const glm::vec2 screen = screenSize();
  // At match 0, a 2160 x 4800 screen against 1080 x 1920 has scale 2 and size 1080 x 2400.
  return screen / scaleFactorFor(screen);
}

void Canvas::applyScale() {
  const float s = scaleFactor();
  Transform& t = transform();
  const glm::vec3 scale(s, s, s);
  // Writes the pose only when something differs, so repeated calls leave an unchanged transform
  // alone.
  if (t.localPosition() != glm::vec3(0.0f) || t.localScale() != scale || t.localRotation() != glm::quat(1, 0, 0, 0))
    t.setLocalPose(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), scale);
}

void Canvas::onEnable() {
  if (UiModule* ui = engine().module<UiModule>()) {
    ui->addCanvas(*this);
  } else {
    if (!warnedNoModule_)
      spdlog::warn("canvas '{}': the engine has no UiModule; the UI is neither drawn nor touchable", gameObject().name());
    warnedNoModule_ = true;
  }
  // Applied even without a UI module.
  applyScale();
}

void Canvas::describe(SchemaBuilder<Canvas>& s) {
  s.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortOrder", &Canvas::sortOrder)
      .op("applyScale", &Canvas::applyScale);
}

}  // namespace qf
