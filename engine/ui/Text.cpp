/*
 * Turns a label's settings into one overlay text command, converting canvas units to pixels and
 * the alignment enums to the renderer's. Wrapping, fitting and glyph drawing are not done here;
 * the command only carries the rect and the flags.
 */
#include "engine/ui/Text.h"

#include "engine/render/OverlayList.h"
#include "engine/ui/ScreenRect.h"

namespace qf {

void Text::draw(OverlayList& out, const ScreenRect& rect, float pixelScale) const {
  if (text_.empty()) return;
  OverlayText t;
  t.text = text_;
  t.min = rect.min;
  t.max = rect.max;
  // A size of 64 units at a pixelScale of 0.5 becomes 32 pixels.
  t.fontSize = fontSize * pixelScale;
  t.bold = bold;
  t.color = color;
  // Anything other than Left or Right counts as Center; the vertical choice below falls back to
  // Middle likewise.
  t.align = alignment == HorizontalAlign::Left ? TextAlign::Left
            : alignment == HorizontalAlign::Right ? TextAlign::Right
                                                  : TextAlign::Center;
  t.valign = verticalAlignment == VerticalAlign::Top ? TextVAlign::Top
             : verticalAlignment == VerticalAlign::Bottom ? TextVAlign::Bottom
                                                          : TextVAlign::Middle;
  // The command has no separate outline switch set here: a width of 0 stands for no outline.
  t.outlineWidth = outline ? outlineWidth * pixelScale : 0.0f;
  t.outlineColor = outlineColor;
  t.shrinkToFit = shrinkToFit;
  out.addText(std::move(t));
}

void Text::describe(SchemaBuilder<Text>& s) {
  s.field("text", &Text::text_)
      .field("color", &Text::color)
      .field("raycastTarget", &Text::raycastTarget)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("alignment", &Text::alignment)
      .field("verticalAlignment", &Text::verticalAlignment)
      .field("outline", &Text::outline)
      .field("outlineWidth", &Text::outlineWidth)
      .field("outlineColor", &Text::outlineColor)
      .field("shrinkToFit", &Text::shrinkToFit)
      .op("setText", &Text::setText);
}

}  // namespace qf
