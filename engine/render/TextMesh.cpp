/*
 * Enters the label in its render world's text list while it is enabled; without a render world,
 * enabling does nothing.
 */
#include "engine/render/TextMesh.h"

#include "engine/render/RenderWorld.h"

namespace qf {

void TextMesh::describe(SchemaBuilder<TextMesh>& s) {
  s.field("text", &TextMesh::text)
      .field("color", &TextMesh::color)
      .field("size", &TextMesh::size)
      .field("align", &TextMesh::align)
      .field("bold", &TextMesh::bold);
}

void TextMesh::onEnable() {
  if (RenderWorld* w = RenderWorld::of(engine())) w->texts.add(*this);
}

void TextMesh::onDisable() {
  // A slot still at its initial -1 skips the removal.
  if (renderSlot_ >= 0)
    if (RenderWorld* w = RenderWorld::of(engine())) w->texts.remove(*this);
}

}  // namespace qf
