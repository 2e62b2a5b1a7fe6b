#pragma once
// Graphic: the base of the UI components that draw (images, labels, sliders). A graphic draws in
// the rect of the RectTransform on its object; without one it draws nothing and takes no
// pointer presses. Disabling the component hides it (its children still draw).

#include <algorithm>
#include <cmath>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace qf {

class OverlayList;
struct ScreenRect;

/// `v` kept within 0..1, NaN counting as 0: fills and bar values show at most full and at least
/// empty whatever they are fed.
inline float clampUnit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

class Graphic : public Component {
 public:
  /// Colour (0..1 channels); alpha blends with what is below.
  Color color{};
  /// Whether a pointer press over this graphic's rect picks its object (the topmost one wins).
  bool raycastTarget = true;

  /// Adds this graphic's draw commands for `rect` (screen pixels); `pixelScale` is pixels per
  /// canvas unit, for sizes given in canvas units (font sizes, corner radii).
  virtual void draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const = 0;

 protected:
  /// Graphics are made as images, labels or sliders.
  Graphic() = default;
  explicit Graphic(bool raycast) : raycastTarget(raycast) {}
  Graphic(const Graphic&) = default;
};

}  // namespace qf
