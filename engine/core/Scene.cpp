#include "engine/core/Scene.h"

#include <algorithm>
#include <array>

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StdCompat.h"
#include "engine/core/TypeRegistry.h"

namespace qf {
namespace {

// One sequence for all scenes: a scene made where an unloaded one lived never shows an epoch
// that the old one showed (see tagEpoch()).
std::uint64_t gLastTagEpoch = 0;

}  // namespace

Scene::Scene(Engine& engine, std::string name) : Scene(std::move(name)) { engine_ = &engine; }

Scene::Scene(std::string name) : name_(std::move(name)) {
  tagsChanged();
  root_ = std::make_unique<GameObject>(*this, "", 0);
  root_->activeInHierarchy_ = true;
  updates_.index = &Behaviour::updateIndex_;
  lateUpdates_.index = &Behaviour::lateUpdateIndex_;
}

Scene::~Scene() {
  for (GameObject& o : root_->children()) teardown(o);
  root_.reset();
}

Engine& Scene::engine() const {
  QF_ASSERT(engine_, "a dormant scene has no engine");
  return *engine_;
}

const ChildList& Scene::rootObjects() const {
  if (root_->childHoles_ > 0) root_->compactChildren();
  return root_->children_;
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  GameObject* owner = parent ? parent : root_.get();
  QF_ASSERT(&owner->scene() == this, "parent belongs to another scene");
  auto made = std::make_unique<GameObject>(*this, std::move(name), nextSerial());
  GameObject& o = *made;
  owner->adoptChild(std::move(made));
  ++objectCount_;
  holdOrActivate(o);
  return o;
}

void Scene::holdOrActivate(GameObject& o) {
  const bool ownerActive = o.owner_->activeInHierarchy_;
  if (!heldRoots_.empty() && ownerActive) {
    o.held_ = true;
    heldRoots_.back().push_back(&o);
  } else {
    o.refreshActive(ownerActive);
  }
}

std::vector<GameObject*> Scene::takeObjectList() {
  if (spareObjectLists_.empty()) return {};
  std::vector<GameObject*> list = std::move(spareObjectLists_.back());
  spareObjectLists_.pop_back();
  return list;
}

void Scene::giveBackObjectList(std::vector<GameObject*> list) {
  list.clear();
  spareObjectLists_.push_back(std::move(list));
}

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene) { scene_.heldRoots_.push_back(scene_.takeObjectList()); }

Scene::BuildScope::~BuildScope() {
  std::vector<GameObject*> roots = std::move(scene_.heldRoots_.back());
  scene_.heldRoots_.pop_back();
  for (GameObject* o : roots) {
    o->held_ = false;
    if (o->owner_) o->refreshActive(o->owner_->activeInHierarchy_);
  }
  scene_.giveBackObjectList(std::move(roots));
}

// ---- tags ---------------------------------------------------------------------------------

void Scene::tagsChanged() { tagEpoch_ = ++gLastTagEpoch; }

void Scene::tagAdded(GameObject& o, std::string_view tag) {
  if (tag.empty()) return;
  tagsChanged();
  // Copies of one template tag their objects alike, over and over: remember the last few lists
  // (lists are never erased, so the pointers stay valid).
  TagList* found = nullptr;
  for (TagList* cached : recentTags_) {
    if (cached && cached->tag == tag) {
      found = cached;
      break;
    }
  }
  if (!found) {
    found = &tags_[std::string(tag)];
    if (found->tag.empty()) found->tag = tag;
    recentTags_[nextRecentTag_] = found;
    nextRecentTag_ = (nextRecentTag_ + 1) % recentTags_.size();
  }
  TagList& list = *found;
  o.tagList_ = found;
  if (list.entries.empty() || list.entries.back().serial < o.serial_) {
    list.entries.push_back(TagEntry{o.serial_, &o});  // the usual case: a new object
    return;
  }
  auto it = std::lower_bound(list.entries.begin(), list.entries.end(), o.serial_,
                             [](const TagEntry& e, std::uint64_t s) { return e.serial < s; });
  if (it != list.entries.end() && it->serial == o.serial_) {
    it->object = &o;  // re-tagged back before the hole was compacted
    --list.holes;
  } else {
    list.entries.insert(it, TagEntry{o.serial_, &o});
  }
}

void Scene::tagRemoved(GameObject& o) {
  TagList* found = o.tagList_;
  if (!found) return;
  o.tagList_ = nullptr;
  tagsChanged();
  TagList& list = *found;
  // Objects usually leave in creation order (the oldest tiles, each with its children in the
  // order they were made), so the entry after the last one removed is the likely match; any
  // other position is found by binary search.
  auto& entries = list.entries;
  std::size_t i = list.removeHint;
  if (i >= entries.size() || entries[i].serial != o.serial_) {
    i = static_cast<std::size_t>(
        std::lower_bound(entries.begin(), entries.end(), o.serial_,
                         [](const TagEntry& e, std::uint64_t s) { return e.serial < s; }) -
        entries.begin());
  }
  if (i < entries.size() && entries[i].serial == o.serial_ && entries[i].object == &o) {
    entries[i].object = nullptr;
    ++list.holes;
    list.removeHint = i + 1;
  }
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  auto found = tags_.find(std::string(tag));
  if (found == tags_.end()) return nullptr;
  for (const TagEntry& e : found->second.entries)
    if (e.object && e.object->activeInHierarchy_) return e.object;
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto found = tags_.find(std::string(tag));
  if (found == tags_.end()) return out;
  for (const TagEntry& e : found->second.entries)
    if (e.object && e.object->activeInHierarchy_) out.push_back(e.object);
  return out;
}

GameObject* Scene::find(std::string_view path) const {
  Transform* t = root_->transform_.find(path);
  return t && !path.empty() ? &t->gameObject() : nullptr;
}

// ---- behaviours ---------------------------------------------------------------------------

void Scene::componentAttached(Component& c) {
  // Behaviours join the hook lists when they start (runStarts), not here: a level holds
  // thousands that never go live (the pickups of inactive tile children), and every frame's
  // update and late-update passes would otherwise walk past each of them.
  if (auto* b = c.asBehaviour()) b->updateIndex_ = b->lateUpdateIndex_ = kNotListed;
}

void Scene::HookList::add(Behaviour& b) {
  // Creation order: almost always the newest, so this is an append; a behaviour of an old object
  // that starts late (first activated long after it was made) is inserted in its place.
  while (!items.empty() && items.back() == nullptr) {
    items.pop_back();
    --holes;
  }
  QF_ASSERT(items.size() < kNotListed, "hook list is full");
  if (items.empty() || items.back()->serial() < b.serial()) {
    b.*index = static_cast<std::uint32_t>(items.size());
    items.push_back(&b);
    return;
  }
  if (holes > 0) compact();
  auto at = std::lower_bound(items.begin(), items.end(), b.serial(),
                             [](const Behaviour* x, std::uint64_t s) { return x->serial() < s; });
  at = items.insert(at, &b);
  for (auto it = at; it != items.end(); ++it) (*it)->*index = static_cast<std::uint32_t>(it - items.begin());
}

void Scene::HookList::remove(Behaviour& b) {
  const std::size_t i = b.*index;
  if (i < items.size() && items[i] == &b) {
    items[i] = nullptr;
    ++holes;
  }
  b.*index = kNotListed;
}

void Scene::HookList::compact() {
  std::uint32_t out = 0;
  for (Behaviour* b : items) {
    if (!b) continue;
    b->*index = out;
    items[out++] = b;
  }
  items.resize(out);
  holes = 0;
}

void Scene::behaviourBecameLive(Behaviour& b) {
  if (b.started_ || b.pendingStart_) return;
  b.pendingStart_ = true;
  pendingStart_.push_back(b.objectId());
}

// The hook passes' test: the behaviour's own destroy mark is set for everything in those passes
// (see destroy()), so its object is not fetched.
bool Scene::isRunnable(const Behaviour& b) { return b.live_ && b.started_ && !b.destroying_; }

void Scene::runStarts() {
  if (pendingStart_.empty()) return;
  std::vector<ObjectId> batch;
  batch.swap(pendingStart_);
  std::vector<Behaviour*> ready;
  ready.reserve(batch.size());
  for (ObjectId id : batch) {
    auto* b = static_cast<Behaviour*>(Object::resolve(id));
    if (!b) continue;
    b->pendingStart_ = false;
    if (b->started_) continue;
    if (!b->live_ || b->isDestroying()) continue;  // queued again when it next goes live
    ready.push_back(b);
  }
  // Behaviours go live in creation order but for the few of an object made live again or
  // enabled late; a level build queues thousands, so the order is only mended when it is broken.
  const auto bySerial = [](const Behaviour* a, const Behaviour* b) { return a->serial() < b->serial(); };
  if (!std::is_sorted(ready.begin(), ready.end(), bySerial)) std::sort(ready.begin(), ready.end(), bySerial);
  for (Behaviour* b : ready) {
    // An earlier start() may have destroyed or deactivated a later one.
    if (Object::resolve(b->objectId()) != b || b->started_ || !b->live_ || b->isDestroying()) continue;
    b->started_ = true;
    if (!b->noUpdate_) updates_.add(*b);
    if (!b->noLateUpdate_) lateUpdates_.add(*b);
    engine_->invokeHook(*b, "start", [b] { b->start(); });
  }
}

template <class Call>
void Scene::runHook(HookList& list, bool Behaviour::*notOverridden, const char* hook, Call call) {
  // Behaviours started during the pass join the list; they run from the next frame on.
  const std::size_t n = list.items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = list.items[i];
    if (!b || !isRunnable(*b)) continue;
    engine_->invokeHook(*b, hook, [&] { call(*b); });
    if (b->*notOverridden && list.items[i] == b) list.remove(*b);  // nothing to do there, ever
  }
}

void Scene::runUpdates(bool paused) {
  if (paused) {
    runHook(updates_, &Behaviour::noUpdate_, "update", [](Behaviour& b) {
      if (b.runsWhilePaused_) b.update();
    });
    return;
  }
  runHook(updates_, &Behaviour::noUpdate_, "update", [](Behaviour& b) { b.update(); });
}

void Scene::runLateUpdates() {
  runHook(lateUpdates_, &Behaviour::noLateUpdate_, "lateUpdate", [](Behaviour& b) { b.lateUpdate(); });
}

// ---- destruction --------------------------------------------------------------------------

void Scene::destroy(GameObject& object) {
  QF_ASSERT(&object.scene() == this, "destroy of an object of another scene");
  if (object.isDestroying()) return;
  // The whole subtree is marked at once, objects and components: from now on nothing of it runs
  // a hook or answers a lookup as live, wherever it is asked.
  object.markDestroying();
  destroyQueue_.push_back(object.objectId());
}

void Scene::destroy(Component& component) {
  QF_ASSERT(component.owner_ && &component.owner_->scene() == this, "destroy of a component of another scene");
  if (component.destroying_) return;
  component.destroying_ = true;
  destroyComponentQueue_.push_back(component.objectId());
}

void Scene::teardown(Component& c) {
  // Behaviours of a live scene get their hooks through the engine (which reports a failure);
  // everything else is called directly.
  Behaviour* b = engine_ ? c.asBehaviour() : nullptr;
  if (c.live_) {
    c.live_ = false;
    if (b) {
      engine_->invokeHook(*b, "onDisable", [&c] { c.onDisable(); });
    } else {
      c.onDisable();
    }
  }
  if (!b) {
    c.onDestroy();
    return;
  }
  if (b->routineCount_ > 0) engine_->routines().stopAllOwnedBy(*b);
  engine_->invokeHook(*b, "onDestroy", [&c] { c.onDestroy(); });
  updates_.remove(*b);
  lateUpdates_.remove(*b);
}

void Scene::teardown(GameObject& o) {
  o.destroying_ = true;
  for (auto& c : o.components_) {
    c->destroying_ = true;
    teardown(*c);
  }
  for (GameObject& child : o.children()) teardown(child);
  tagRemoved(o);
  --objectCount_;
}

void Scene::flushDestroyed() {
  // Components first: their object may be going too, which is fine (they are gone already).
  for (std::size_t i = 0; i < destroyComponentQueue_.size(); ++i) {
    auto* c = static_cast<Component*>(Object::resolve(destroyComponentQueue_[i]));
    if (!c || !c->owner_) continue;
    teardown(*c);
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
  }
  destroyComponentQueue_.clear();

  // onDestroy() may destroy more objects: the queue can grow while it is drained.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    auto* o = static_cast<GameObject*>(Object::resolve(destroyQueue_[i]));
    if (!o || !o->owner_) continue;
    teardown(*o);
    std::unique_ptr<GameObject> gone = o->owner_->releaseChild(*o);
    gone.reset();
  }
  destroyQueue_.clear();

  // Lists with holes are compacted once the holes are as many as the entries left: compacting
  // touches every survivor (and renumbers it), so doing it each time a few leave would cost
  // every frame in which tiles fall behind a pass over the whole track. Passes over a list
  // skip its holes, so at worst they walk twice its live length.
  std::size_t kept = 0;
  for (ObjectId id : parentsWithHoles_) {
    auto* p = static_cast<GameObject*>(Object::resolve(id));
    if (!p) continue;
    if (p->childHoles_ > 0 && !worthCompacting(p->childHoles_, p->children_.size())) {
      parentsWithHoles_[kept++] = id;
      continue;
    }
    if (p->childHoles_ > 0) p->compactChildren();
    p->holesListed_ = false;
  }
  parentsWithHoles_.resize(kept);
  if (worthCompacting(root_->childHoles_, root_->children_.size())) root_->compactChildren();

  if (worthCompacting(updates_.holes, updates_.items.size())) updates_.compact();
  if (worthCompacting(lateUpdates_.holes, lateUpdates_.items.size())) lateUpdates_.compact();
  for (auto& [tag, list] : tags_) {
    if (!worthCompacting(list.holes, list.entries.size())) continue;
    std::erase_if(list.entries, [](const TagEntry& e) { return e.object == nullptr; });
    list.holes = 0;
    list.removeHint = 0;  // the oldest go first: the next removal is most likely at the front
  }
}

// ---- copies -------------------------------------------------------------------------------

void Scene::CopyState::begin(const CopyPlan* recorded) {
  plan = recorded;
  partsHold = recorded != nullptr;
  parts.clear();
  copies.clear();
  withRefs.clear();
  byHandle.clear();
  targets.clear();
}

const CopyPlan::Part* Scene::CopyState::planned(std::uint64_t handle) {
  const std::size_t at = parts.size();
  if (partsHold && at < plan->parts.size() && plan->parts[at].handle == handle) return &plan->parts[at];
  partsHold = false;  // from here on the places differ: nothing further of the plan is trusted
  return nullptr;
}

std::int32_t Scene::CopyState::partOf(std::uint64_t handle) {
  if (byHandle.empty()) {
    byHandle.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) byHandle.emplace_back(parts[i].handle, static_cast<std::int32_t>(i));
    std::sort(byHandle.begin(), byHandle.end());
  }
  const auto it = std::lower_bound(byHandle.begin(), byHandle.end(), handle,
                                   [](const auto& entry, std::uint64_t h) { return entry.first < h; });
  return it != byHandle.end() && it->first == handle ? it->second : -1;
}

GameObject& Scene::cloneTree(const GameObject& src, GameObject* parent) {
  CopyState& state = copy_;
  GameObject& copy = createObject(src.name_, parent);
  copy.layer_ = src.layer_;
  if (src.tagList_) {
    tagAdded(copy, src.tagList_->tag);  // a new object has no tag to drop: file it directly
  }
  copy.transform_.setLocalPose(src.transform_.localPosition(), src.transform_.localRotation(),
                               src.transform_.localScale());
  copy.activeSelf_ = src.activeSelf_;
  const auto objectHandle = bitCast<std::uint64_t>(src.objectId());
  state.planned(objectHandle);
  state.parts.push_back({objectHandle, nullptr});
  state.copies.push_back(&copy);
  copy.components_.reserve(src.components_.size());
  for (const auto& c : src.components_) {
    const Component& component = *c;
    const auto handle = bitCast<std::uint64_t>(component.objectId());
    const CopyPlan::Part* planned = state.planned(handle);
    const TypeInfo* info = planned ? planned->type : TypeRegistry::global().find(typeid(component));
    QF_ASSERT(info, "copying a component whose type is not registered");
    Component& attached = copy.attachComponent(info->clone(component));
    state.parts.push_back({handle, info});
    state.copies.push_back(&attached);
    if (info->schema.hasRefs()) state.withRefs.emplace_back(&attached, &info->schema);
  }
  if (const std::size_t kids = src.childCount(); kids > 0) copy.children_.reserve(kids);
  for (const GameObject& child : src.children()) cloneTree(child, &copy);
  return copy;
}

GameObject& Scene::copyTree(const GameObject& original, GameObject* parent) {
  CopyState& state = copy_;
  state.begin(original.copyPlan_.get());
  GameObject& copy = cloneTree(original, parent);

  if (!original.copyPlan_) original.copyPlan_ = std::make_unique<CopyPlan>();
  CopyPlan& plan = *original.copyPlan_;
  if (!state.partsHold || state.parts.size() != plan.parts.size()) {
    plan.parts = state.parts;
    plan.targets.clear();
  }
  // References into the copied hierarchy now point at the copy; others stay as they are. The
  // plan gives each reference's place as long as the original's field still holds what it held.
  std::size_t next = 0;
  bool targetsHold = true;
  auto remap = [&](ObjectId id) -> ObjectId {
    const auto held = bitCast<std::uint64_t>(id);
    std::int32_t part = -1;
    if (targetsHold && next < plan.targets.size() && plan.targets[next].held == held) {
      part = plan.targets[next].part;
    } else {
      if (targetsHold) state.targets.assign(plan.targets.begin(), plan.targets.begin() + static_cast<std::ptrdiff_t>(next));
      targetsHold = false;
      part = state.partOf(held);
      state.targets.push_back({held, part});
    }
    ++next;
    return part >= 0 ? state.copies[static_cast<std::size_t>(part)]->objectId() : id;
  };
  for (const auto& [component, schema] : state.withRefs) schema->remapRefs(component, remap);
  if (!targetsHold) {
    plan.targets = state.targets;
  } else if (next != plan.targets.size()) {
    plan.targets.resize(next);  // fewer references than last time, all of them as they were
  }
  return copy;
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
  BuildScope scope(*this);
  return copyTree(original, parent);
}

GameObject& Scene::instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               GameObject* parent) {
  BuildScope scope(*this);
  GameObject& copy = copyTree(original, parent);
  copy.transform_.setPosition(position);
  copy.transform_.setRotation(rotation);
  return copy;
}

}  // namespace qf
