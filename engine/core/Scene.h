#pragma once
// Scene: owns a tree of GameObjects and runs their behaviours.
//
// A *live* scene belongs to an Engine and runs: its behaviours get hooks, its components go live.
// A *dormant* scene only holds objects (the template library): nothing in it wakes, runs or joins
// a server, whatever its active flags say; it exists to be copied with instantiate().
//
// Objects created while a BuildScope is open (scene load, instantiate) are held back until the
// scope closes; then the whole tree becomes active at once (so an awake() finds its object's
// children active), and object by object, depth first in creation order, awake() runs for each
// of its behaviours and onEnable() for each of its components. Destruction is deferred to the
// end of the frame.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/CopyPlan.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectLists.h"

namespace qf {

class Behaviour;
class Component;
class Engine;
class GameObject;
class Schema;

class Scene {
 public:
  /// A live scene driven by `engine`.
  Scene(Engine& engine, std::string name);
  /// A dormant scene (templates): never runs.
  explicit Scene(std::string name);
  /// Disables and destroys every object (onDisable, then onDestroy of every component).
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] bool isLive() const { return engine_ != nullptr; }
  /// The engine of a live scene; asking a dormant scene is a bug.
  [[nodiscard]] Engine& engine() const;

  /// Creates an active, empty object under `parent` (nullptr: top level). `parent` must belong
  /// to this scene.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);

  /// Copies `original` (from any scene, e.g. the template library) with its whole hierarchy and
  /// every component into this scene under `parent`, at world `position` and `rotation`.
  /// References inside the copied hierarchy are remapped to the copy; references to outside
  /// objects are kept. The copy's active behaviours are awake when this returns.
  GameObject& instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                          GameObject* parent = nullptr);
  /// Copies `original` under `parent` keeping the original's local pose.
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);

  /// Destroys an object and its children at the end of the frame. From now on they get no hooks.
  void destroy(GameObject& object);
  /// Destroys one component at the end of the frame.
  void destroy(Component& component);

  /// Object by slash-separated path from the top level ("Canvas/panelScore2"), or nullptr.
  [[nodiscard]] GameObject* find(std::string_view path) const;
  /// The earliest created object with `tag` that is active in the hierarchy, or nullptr.
  [[nodiscard]] GameObject* findWithTag(std::string_view tag) const;
  /// Every object with `tag` that is active in the hierarchy, in creation order.
  [[nodiscard]] std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// Moves on whenever an answer of findWithTag or findAllWithTag may have changed: an object
  /// gained or lost a tag, a tagged object became active or inactive in the hierarchy, or one
  /// left the scene. Values are never repeated, not even by another scene, so a cached answer
  /// stamped with (scene, epoch) is valid exactly while the scene still shows that epoch.
  [[nodiscard]] std::uint64_t tagEpoch() const { return tagEpoch_; }
  /// Top-level objects in order.
  [[nodiscard]] const ChildList& rootObjects() const;
  /// Number of objects in the scene (destroyed ones leave at the end of the frame).
  [[nodiscard]] std::size_t objectCount() const { return objectCount_; }

  /// Holds back activation of objects created while it lives (nesting allowed).
  class BuildScope {
   public:
    explicit BuildScope(Scene& scene);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Scene& scene_;
  };

  // Frame-loop steps, called by the Engine.
  void runStarts();
  /// `paused`: only the behaviours that run while paused.
  void runUpdates(bool paused = false);
  void runLateUpdates();
  void flushDestroyed();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  using TagEntry = SceneTagList::Entry;
  using TagList = SceneTagList;

  // Started behaviours in creation order, one list per per-frame hook; nullptr where one left.
  struct HookList {
    std::vector<Behaviour*> items;
    std::size_t holes = 0;
    std::uint32_t Behaviour::*index;  // the behaviour's own record of its position here
    void add(Behaviour& b);
    void remove(Behaviour& b);
    void compact();
  };
  template <class Call>
  void runHook(HookList& list, bool Behaviour::*notOverridden, const char* hook, Call call);

  static bool isRunnable(const Behaviour& b);
  /// Whether a list with `holes` of its `size` entries empty is due for compaction.
  static bool worthCompacting(std::size_t holes, std::size_t size) { return holes > 0 && holes * 2 >= size; }
  std::uint64_t nextSerial() { return ++serial_; }
  void tagAdded(GameObject& o, std::string_view tag);
  void tagRemoved(GameObject& o);
  void tagsChanged();
  void componentAttached(Component& c);
  void behaviourBecameLive(Behaviour& b);
  void teardown(GameObject& o);       // disable + onDestroy + leaving the hook lists, subtree
  void teardown(Component& c);
  static constexpr std::uint32_t kNotListed = UINT32_MAX;
  // What one copy needs besides the objects. It is the scene's, cleared by every copy and
  // kept between them (a level build makes thousands): a copy runs no hook of any behaviour
  // until its BuildScope closes, so no copy begins while another is under way.
  struct CopyState {
    const CopyPlan* plan = nullptr;  // what the last copy of this original recorded, if any
    bool partsHold = true;           // every part so far is the plan's part at that place
    // The original's objects and components in copy order, and what each was copied into.
    std::vector<CopyPlan::Part> parts;
    std::vector<Object*> copies;
    // The copied components whose fields hold references: only those are visited again to remap.
    std::vector<std::pair<Component*, const Schema*>> withRefs;
    // Handle -> part, sorted by handle; made only when a reference is not the plan's.
    std::vector<std::pair<std::uint64_t, std::int32_t>> byHandle;
    // This copy's answers for the remap, kept only once they differ from the plan's.
    std::vector<CopyPlan::Target> targets;

    void begin(const CopyPlan* recorded);
    // The plan's part for the next place, when it was made from `handle`.
    const CopyPlan::Part* planned(std::uint64_t handle);
    // The part made from `handle`, or -1 when it is not in the tree.
    std::int32_t partOf(std::uint64_t handle);
  };
  GameObject& copyTree(const GameObject& original, GameObject* parent);
  GameObject& cloneTree(const GameObject& src, GameObject* parent);
  void holdOrActivate(GameObject& o);
  // Lists of objects for one activation pass (the roots a BuildScope held, the objects one
  // activation wakes), handed out empty and given back when the pass ends. Passes nest (an
  // awake() may copy a template), so each has its own; a level build runs thousands of them,
  // and the given-back lists keep their storage for the next.
  std::vector<GameObject*> takeObjectList();
  void giveBackObjectList(std::vector<GameObject*> list);

  Engine* engine_ = nullptr;
  std::string name_;
  std::uint64_t serial_ = 0;
  std::size_t objectCount_ = 0;
  std::uint64_t tagEpoch_ = 0;
  std::unique_ptr<GameObject> root_;
  std::unordered_map<std::string, TagList> tags_;
  std::array<TagList*, 4> recentTags_{};  // lists tagAdded() used last
  std::size_t nextRecentTag_ = 0;
  HookList updates_;
  HookList lateUpdates_;
  std::vector<ObjectId> pendingStart_;
  std::vector<ObjectId> parentsWithHoles_;
  std::vector<std::vector<GameObject*>> heldRoots_;  // one list per open BuildScope
  std::vector<std::vector<GameObject*>> spareObjectLists_;  // see takeObjectList()
  std::vector<ObjectId> destroyQueue_;
  std::vector<ObjectId> destroyComponentQueue_;
  CopyState copy_;
};

}  // namespace qf
