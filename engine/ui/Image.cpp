#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/OverlayList.h"
#include "engine/ui/ScreenRect.h"

namespace qf {

float Image::fillAmount() const { return clampUnit(fillAmount_); }

void Image::setFillAmount(float amount) { fillAmount_ = clampUnit(amount); }

void Image::draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const {
  OverlayRect r;
  r.min = rect.min;
  r.max = rect.max;
  r.color = color;
  r.shape = shape == ImageShape::Rounded ? OverlayShape::Rounded
            : shape == ImageShape::Circle  ? OverlayShape::Circle
            : shape == ImageShape::Diamond ? OverlayShape::Diamond
                                           : OverlayShape::Plain;
  r.cornerRadius = cornerRadius * pixelScale;
  r.fill = fillAmount();
  r.fillOrigin = fillOrigin == ImageFillOrigin::Right ? FillOrigin::Right : FillOrigin::Left;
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
