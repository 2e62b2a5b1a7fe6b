#pragma once
// RenderWorld: the renderer's lists of live drawables. A renderer component joins when it goes
// live (onEnable) and leaves when it stops (onDisable), so the renderer never walks the scene and
// a disabled renderer or inactive object is simply not in the lists. Without a Renderer module
// (headless runs) there is no world and the components only keep their state.

#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"

namespace qf {

class Engine;
class MeshRenderer;
class SpriteRenderer;
class TextMesh;
class ParticleEmitter;

/// A list of live drawables of one type; each member remembers its slot for O(1) removal.
template <class T>
class DrawableList {
 public:
  void add(T& item) {
    QF_ASSERT(item.renderSlot_ < 0, "drawable added twice");
    item.renderSlot_ = static_cast<int>(items_.size());
    items_.push_back(&item);
  }
  void remove(T& item) {
    const int slot = item.renderSlot_;
    QF_ASSERT(slot >= 0 && slot < static_cast<int>(items_.size()) && items_[static_cast<std::size_t>(slot)] == &item,
              "removing a drawable that is not in the list");
    items_[static_cast<std::size_t>(slot)] = items_.back();
    items_[static_cast<std::size_t>(slot)]->renderSlot_ = slot;
    items_.pop_back();
    item.renderSlot_ = -1;
  }
  [[nodiscard]] const std::vector<T*>& items() const { return items_; }
  [[nodiscard]] std::size_t size() const { return items_.size(); }

 private:
  std::vector<T*> items_;
};

class RenderWorld {
 public:
  /// The world of the engine's Renderer, or nullptr when the engine has none.
  [[nodiscard]] static RenderWorld* of(Engine& engine);

  DrawableList<MeshRenderer> meshes;
  DrawableList<SpriteRenderer> sprites;
  DrawableList<TextMesh> texts;
  DrawableList<ParticleEmitter> particles;
};

}  // namespace qf
