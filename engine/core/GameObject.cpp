#include "engine/core/GameObject.h"

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/CopyPlan.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace qf {

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t serial)
    : scene_(&scene), serial_(serial), name_(std::move(name)) {}

const std::string& GameObject::untagged() {
  static const std::string none;
  return none;
}

const std::type_info& GameObject::dynamicTypeOf(const Component& c) { return typeid(c); }

GameObject::~GameObject() {
  // Children first, then components, so nothing outlives what it is attached to.
  children_.clear();
  components_.clear();
}

void GameObject::setTag(std::string_view tag) {
  if (tag == this->tag()) return;
  scene_->tagRemoved(*this);
  scene_->tagAdded(*this, tag);
}

void GameObject::setLayer(int layer) {
  QF_ASSERT(layer >= 0 && layer < 32, "layer must be 0..31");
  layer_ = static_cast<std::uint8_t>(layer);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (owner_) refreshActive(owner_->activeInHierarchy_);
}

GameObject& GameObject::child(std::size_t i) const {
  if (childHoles_ > 0) compactChildren();
  QF_ASSERT(i < children_.size(), "child index out of range");
  return *children_[i];
}

GameObject* GameObject::childNamed(std::string_view name) const {
  for (GameObject& c : children())
    if (c.name_ == name) return &c;
  return nullptr;
}

void GameObject::compactChildren() const {
  std::uint32_t out = 0;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i]) continue;
    if (out != i) children_[out] = std::move(children_[i]);
    children_[out]->indexInOwner_ = out;
    ++out;
  }
  children_.resize(out);
  childHoles_ = 0;
}

void GameObject::adoptChild(std::unique_ptr<GameObject> child) {
  child->owner_ = this;
  QF_ASSERT(children_.size() < UINT32_MAX, "too many children");
  child->indexInOwner_ = static_cast<std::uint32_t>(children_.size());
  // Moved under an object that is going: it goes too, and says so from now on.
  if (destroying_) child->markDestroying();
  children_.push_back(std::move(child));
}

void GameObject::markDestroying() {
  destroying_ = true;
  for (auto& c : components_) c->destroying_ = true;
  for (GameObject& c : children()) c.markDestroying();
}

std::unique_ptr<GameObject> GameObject::releaseChild(GameObject& child) {
  QF_ASSERT(child.owner_ == this && child.indexInOwner_ < children_.size() &&
                children_[child.indexInOwner_].get() == &child,
            "releaseChild of an object that is not a child");
  std::unique_ptr<GameObject> out = std::move(children_[child.indexInOwner_]);
  child.owner_ = nullptr;
  if (child.indexInOwner_ + 1 == children_.size()) {
    children_.pop_back();  // the common case of the newest child leaves no hole
  } else {
    if (childHoles_++ == 0 && !holesListed_) {
      holesListed_ = true;
      scene_->parentsWithHoles_.push_back(objectId());
    }
  }
  return out;
}

Component& GameObject::attachComponent(std::unique_ptr<Component> component) {
  QF_ASSERT(component && !component->owner_, "component already attached");
  Component& c = *component;
  c.owner_ = this;
  c.serial_ = scene_->nextSerial();
  if (isDestroying()) c.destroying_ = true;
  components_.push_back(std::move(component));
  scene_->componentAttached(c);
  if (activeInHierarchy_ && scene_->isLive()) {
    if (auto* b = c.asBehaviour(); b && !b->awoken_) {
      b->awoken_ = true;
      scene_->engine().invokeHook(*b, "awake", [b] { b->awake(); });
    }
    c.refreshLive();
  }
  return c;
}

void GameObject::refreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && !held_;
  if (now == activeInHierarchy_) return;
  if (now) {
    // The whole subtree that comes alive is active before the first awake() of it runs, so an
    // awake() that looks among its object's children finds them; then each object in turn,
    // depth first, wakes its behaviours and brings its components live.
    std::vector<GameObject*> woken = scene_->takeObjectList();
    markActive(woken);
    for (GameObject* o : woken)
      if (o->activeInHierarchy_) o->wakeComponents();  // an earlier awake() may have deactivated it
    scene_->giveBackObjectList(std::move(woken));
    return;
  }
  activeInHierarchy_ = false;
  if (tagList_) scene_->tagsChanged();  // find-by-tag answers may change with it
  const bool live = scene_->isLive();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    c.refreshLive();
    if (live) {
      if (auto* b = c.asBehaviour()) scene_->engine().routines().stopAllOwnedBy(*b);
    }
  }
  for (GameObject& child : children()) child.refreshActive(false);
}

void GameObject::markActive(std::vector<GameObject*>& woken) {
  activeInHierarchy_ = true;
  if (tagList_) scene_->tagsChanged();
  woken.push_back(this);
  for (GameObject& child : children())
    if (child.activeSelf_ && !child.held_ && !child.activeInHierarchy_) child.markActive(woken);
}

void GameObject::wakeComponents() {
  const bool live = scene_->isLive();
  // Indexing: an awake() may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (live) {
      if (auto* b = c.asBehaviour(); b && !b->awoken_) {
        b->awoken_ = true;
        scene_->engine().invokeHook(*b, "awake", [b] { b->awake(); });
        if (!activeInHierarchy_) return;  // the awake deactivated its own object
      }
    }
    c.refreshLive();
    if (!activeInHierarchy_) return;
  }
}

}  // namespace qf
