/*
 * Turns an image's settings into a single overlay rect: the enums are mapped to the renderer's,
 * lengths in canvas units become pixels, and the fill passes through the clamping getter. The
 * shape mapping is shared with sliders.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/OverlayList.h"
#include "engine/ui/ScreenRect.h"

namespace qf {

OverlayShape toOverlayShape(ImageShape shape) {
  // Plain leaves the switch, so a value outside the enum also ends up as Plain.
  switch (shape) {
    case ImageShape::Rounded: return OverlayShape::Rounded;
    case ImageShape::Circle: return OverlayShape::Circle;
    case ImageShape::Diamond: return OverlayShape::Diamond;
    case ImageShape::Plain: break;
  }
  return OverlayShape::Plain;
}

namespace {

FillOrigin toFillOrigin(ImageFillOrigin origin) {
  switch (origin) {
    case ImageFillOrigin::Right: return FillOrigin::Right;
    case ImageFillOrigin::Bottom: return FillOrigin::Bottom;
    case ImageFillOrigin::Top: return FillOrigin::Top;
    case ImageFillOrigin::Left: break;
  }
  return FillOrigin::Left;
}

}  // namespace

float Image::fillAmount() const { return clampUnit(fillAmount_); }

void Image::setFillAmount(float amount) { fillAmount_ = clampUnit(amount); }

void Image::draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const {
  OverlayRect r;
  r.min = rect.min;
  r.max = rect.max;
  r.color = color;
  r.shape = toOverlayShape(shape);
  // The rect is already in pixels but the radius is not: 16 units at a pixelScale of 1.5 give 24
  // pixels.
  r.cornerRadius = cornerRadius * pixelScale;
  // Read through the getter, since a scene file may have stored 1.7, which must draw as 1.
  r.fill = fillAmount();
  r.fillOrigin = toFillOrigin(fillOrigin);
  out.addRect(r);
}

void Image::describe(SchemaBuilder<Image>& s) {
  s.field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("shape", &Image::shape)
      .field("cornerRadius", &Image::cornerRadius)
      .field("fillAmount", &Image::fillAmount_)
      .field("fillOrigin", &Image::fillOrigin)
      .op("setFillAmount", &Image::setFillAmount);
}

}  // namespace qf
