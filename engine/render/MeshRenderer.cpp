/*
 * Gives a renderer its own material on demand, telling its own from a shared one by comparing
 * pointers, and registers it for drawing while enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderWorld.h"

namespace qf {

// ownInstance_ and renderSlot_ keep their defaults, so the copy neither claims the shared material
// nor counts as registered.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), mesh(other.mesh), sortingOrder(other.sortingOrder), material_(other.material_) {}

Material& MeshRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->name = "default (Instance)";
    ownInstance_ = material_.get();
  } else if (material_.get() != ownInstance_) {
    material_ = material_->makeInstance();
    ownInstance_ = material_.get();
  }
  return *material_;
}

void MeshRenderer::setSharedMaterial(MaterialPtr material) {
  material_ = std::move(material);
  ownInstance_ = nullptr;
}

void MeshRenderer::describe(SchemaBuilder<MeshRenderer>& s) {
  s.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material_).field("sortingOrder", &MeshRenderer::sortingOrder);
}

void MeshRenderer::onEnable() {
  if (RenderWorld* w = RenderWorld::of(engine())) w->meshes.add(*this);
}

void MeshRenderer::onDisable() {
  // The slot is still -1 if no RenderWorld was found on enabling, so removal is skipped.
  if (renderSlot_ >= 0)
    if (RenderWorld* w = RenderWorld::of(engine())) w->meshes.remove(*this);
}

}  // namespace qf
