#pragma once
// GameObject: a named node of a scene with a Transform, components and children.
//
// Parents own their children; a scene owns its top-level objects through a hidden root. Children
// keep their order; removing one leaves a hole that is compacted later, so removal never costs
// time proportional to the number of siblings.
// Components are kept in the order they were added.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ObjectLists.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace qf {

class Component;
class GameObject;
class Scene;
struct CopyPlan;

/// The objects of one tag in a scene, in creation order (nullptr where one left and the hole
/// is not compacted yet). Each tagged object knows its list, so leaving it needs no lookup, and
/// the list holds the tag's text, so the objects do not each keep a copy.
struct SceneTagList {
  struct Entry {
    std::uint64_t serial;
    GameObject* object;
  };
  std::string tag;
  std::vector<Entry> entries;
  std::size_t holes = 0;
  std::size_t removeHint = 0;  // where a removal looks first (checked, so any value is safe)
};

/// The live children of an object, in order (a view: holes left by removals are skipped).
class ChildRange {
 public:
  using Storage = ChildList;
  class iterator {
   public:
    iterator(const std::unique_ptr<GameObject>* at, const std::unique_ptr<GameObject>* end) : at_(at), end_(end) {
      skip();
    }
    GameObject& operator*() const { return **at_; }
    GameObject* operator->() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    void skip() {
      while (at_ != end_ && !*at_) ++at_;
    }
    const std::unique_ptr<GameObject>* at_;
    const std::unique_ptr<GameObject>* end_;
  };
  explicit ChildRange(const Storage& v) : v_(v) {}
  [[nodiscard]] iterator begin() const { return {v_.data(), v_.data() + v_.size()}; }
  [[nodiscard]] iterator end() const { return {v_.data() + v_.size(), v_.data() + v_.size()}; }

 private:
  const Storage& v_;
};

class GameObject final : public Object {
 public:
  /// Objects are made by Scene::createObject (or copied with instantiate), never directly.
  GameObject(Scene& scene, std::string name, std::uint64_t serial);
  ~GameObject() override;

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  /// Tag ("" for none). Changing it keeps find-by-tag in creation order.
  [[nodiscard]] const std::string& tag() const { return tagList_ ? tagList_->tag : untagged(); }
  void setTag(std::string_view tag);
  [[nodiscard]] bool compareTag(std::string_view tag) const { return this->tag() == tag; }

  /// Layer, 0 to 31 (asserts outside that range).
  [[nodiscard]] int layer() const { return static_cast<int>(layer_); }
  void setLayer(int layer);

  /// The object's own switch, and whether it and all its ancestors are active.
  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates. Activation wakes behaviours that were never awake and enables
  /// components; deactivation disables them and ends their routines.
  void setActive(bool active);

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }
  [[nodiscard]] Scene& scene() const { return *scene_; }

  /// Order of creation within the scene (earlier objects have smaller serials).
  [[nodiscard]] std::uint64_t serial() const { return serial_; }
  /// True once destroy() has been called on this object or an ancestor.
  [[nodiscard]] bool isDestroying() const { return destroying_; }

  /// Adds a component of type T, constructed from `args`. Its behaviour hooks follow the
  /// object's state: awake at once if the object is active (unless a build is in progress).
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attachComponent(std::move(owned));
    return ref;
  }
  /// Adds an already constructed component (used by loaders and copies).
  Component& attachComponent(std::unique_ptr<Component> component);

  /// First component of type T on this object, or nullptr.
  template <class T>
  [[nodiscard]] T* getComponent() const {
    for (const auto& c : components_)
      if (T* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  /// First component of type T on this object or a descendant (depth first), or nullptr.
  /// With includeInactive false, inactive objects are skipped.
  template <class T>
  [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
  /// Every component of type T on this object and its descendants, depth first.
  template <class T>
  [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

  /// Components in the order they were added (destroyed ones drop out at the end of the frame).
  [[nodiscard]] const ComponentList& components() const { return components_; }

  /// Parent object, or nullptr at the top level. (Top-level objects hang under the scene's
  /// hidden root, the one object that has no owner.)
  [[nodiscard]] GameObject* parent() const { return owner_ && owner_->owner_ ? owner_ : nullptr; }
  /// Children in order (safe to iterate while children are re-parented or destroyed).
  [[nodiscard]] ChildRange children() const { return ChildRange(children_); }
  /// Number of children.
  [[nodiscard]] std::size_t childCount() const { return children_.size() - childHoles_; }
  /// Child by position; out of range is a bug.
  [[nodiscard]] GameObject& child(std::size_t i) const;
  /// Direct child by name, or nullptr.
  [[nodiscard]] GameObject* childNamed(std::string_view name) const;

 private:
  friend class Scene;
  friend class Transform;

  /// `c` as a T, or nullptr. Lookups are mostly for a component's exact type: the same
  /// type_info object (one per type in a program) settles those without a dynamic_cast. A final
  /// type has no other kind, so for it the exact type is the whole answer (the UI's rect and
  /// canvas lookups ask every component of an object on the way).
  template <class T>
  static T* componentAs(Component* c) {
    if (&dynamicTypeOf(*c) == &typeid(T)) return static_cast<T*>(c);
    if constexpr (std::is_final_v<T>) {
      return nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  // typeid(c), where Component is a complete type (this header only declares it).
  static const std::type_info& dynamicTypeOf(const Component& c);

  static const std::string& untagged();
  void compactChildren() const;
  void adoptChild(std::unique_ptr<GameObject> child);
  void markDestroying();  // this object, its components and its whole subtree
  std::unique_ptr<GameObject> releaseChild(GameObject& child);
  void refreshActive(bool parentActive);
  void markActive(std::vector<GameObject*>& woken);  // this and its active subtree, depth first
  void wakeComponents();                             // awake() of its behaviours, then onEnable()
  void visitDepthFirst(const auto& fn, bool includeInactive) const;

  // Identity: where the object lives, what it is called and how it is found.
  Scene* scene_;
  std::uint64_t serial_;  // creation order within the scene
  std::string name_;
  SceneTagList* tagList_ = nullptr;  // the scene's list of this object's tag; none: untagged
  std::uint8_t layer_ = 0;

  // State.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when attached to an active parent
  bool destroying_ = false;         // destroy() was called on it or an ancestor this frame
  bool held_ = false;               // created inside an open BuildScope, not yet activated

  // Hierarchy and parts.
  GameObject* owner_ = nullptr;  // parent, or the scene's hidden root
  std::uint32_t indexInOwner_ = 0;
  mutable ChildList children_;
  mutable std::uint32_t childHoles_ = 0;
  bool holesListed_ = false;  // in the scene's list of parents to compact
  ComponentList components_;
  Transform transform_{*this};

  // What the last copy of this object's tree worked out (Scene::instantiate; see CopyPlan.h).
  mutable std::unique_ptr<CopyPlan> copyPlan_;
};

void GameObject::visitDepthFirst(const auto& fn, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  fn(*this);
  for (const GameObject& c : children()) c.visitDepthFirst(fn, includeInactive);
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (const GameObject& c : children())
    if (T* t = c.template getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  visitDepthFirst(
      [&](const GameObject& o) {
        for (const auto& c : o.components_)
          if (T* t = componentAs<T>(c.get())) out.push_back(t);
      },
      includeInactive);
  return out;
}

}  // namespace qf
