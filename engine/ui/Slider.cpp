/*
 * Draws a bar as two overlay rects of the same outline, the background first so that the fill
 * lands on top.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/OverlayList.h"
#include "engine/ui/ScreenRect.h"

namespace qf {

float Slider::value() const { return clampUnit(value_); }

void Slider::setValue(float v) { value_ = clampUnit(v); }

void Slider::draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const {
  OverlayRect r;
  r.min = rect.min;
  r.max = rect.max;
  r.shape = toOverlayShape(shape);
  r.cornerRadius = cornerRadius * pixelScale;
  r.color = backgroundColor;
  out.addRect(r);
  const float v = value();
  // An empty bar is the background alone.
  if (v <= 0.0f) return;
  r.color = color;
  // The same rect is reused, so bounds, shape and radius match the background; only colour and
  // fill differ.
  r.fill = v;
  out.addRect(r);
}

void Slider::describe(SchemaBuilder<Slider>& s) {
  s.field("value", &Slider::value_)
      .field("color", &Slider::color)
      .field("backgroundColor", &Slider::backgroundColor)
      .field("raycastTarget", &Slider::raycastTarget)
      .field("shape", &Slider::shape)
      .field("cornerRadius", &Slider::cornerRadius)
      .op("setValue", &Slider::setValue);
}

}  // namespace qf
