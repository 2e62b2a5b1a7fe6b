/*
 * Describes the sprite's fields for the schema and keeps it in the renderer's sprite list while it
 * is enabled.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderWorld.h"

namespace qf {

void SpriteRenderer::describe(SchemaBuilder<SpriteRenderer>& s) {
  s.field("color", &SpriteRenderer::color).field("size", &SpriteRenderer::size).field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("texture", &SpriteRenderer::texture)
      .field("sliceBorder", &SpriteRenderer::sliceBorder);
}

void SpriteRenderer::onEnable() {
  if (RenderWorld* w = RenderWorld::of(engine())) w->sprites.add(*this);
}

void SpriteRenderer::onDisable() {
  // A negative slot means it never joined, for example without a Renderer; remove() asserts a
  // valid slot.
  if (renderSlot_ >= 0)
    if (RenderWorld* w = RenderWorld::of(engine())) w->sprites.remove(*this);
}

}  // namespace qf
