#pragma once
// PhysicsWorld: the physics engine module. Add it once (`engine.addModule<PhysicsWorld>()`);
// colliders, rigid bodies and character controllers find it through their engine.
//
// Each fixed step (0.02 s):
//  1. sync: colliders that went live or changed since the last step get their bodies (new
//     static ones together); static colliders whose transform changed are moved
//     (the transform tells us, so a world of resting bodies costs nothing per step); moving
//     colliders, few, are compared with their transform's version and follow it;
//  2. one Bullet step;
//  3. simulated bodies write their pose back to their transforms;
//  4. trigger callbacks. A pair is a trigger and another collider that overlap, at least one of
//     them moving (rigid body, kinematic follower or character; two static colliders never
//     pair). Per pair: onTriggerEnter on the step the overlap starts, onTriggerStay on every
//     step it lasts (the first included), onTriggerExit on the step after it ends. Both sides'
//     behaviours are called, each with the other side's collider: first those on the trigger's
//     object, then those on the other collider's object, each in component order. Pairs run in
//     a fixed order: exits first, then by creation order of the trigger, then of the other.
//     Only behaviours on the collider's own object are called (the game's pieces react on the
//     object that carries the volume; a body's object hearing every child's contacts would only
//     add duplicate calls).
//     A behaviour that is not live or is being destroyed is skipped; once either collider of a
//     pair is destroyed or deactivated (or its object is), the pair gets no further calls,
//     not even an exit.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/EngineModule.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"

namespace qf {

class CharacterController;
class Collider;
class GameObject;
class PhysicsServer;
class Rigidbody;

/// Every layer: the default ray cast mask.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

class PhysicsWorld final : public EngineModule, private TransformObserver {
 public:
  /// An empty world, gravity (0, -9.81, 0).
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// World gravity, units/s² (default (0, -9.81, 0)); acts on every simulated body with
  /// gravity on, asleep ones included when they wake.
  void setGravity(const glm::vec3& gravity);
  [[nodiscard]] glm::vec3 gravity() const;

  /// The layers (bit n = layer n) that colliders on `layer` (0..31) meet, and the same the other
  /// way round: colliders on layers that do not meet never touch, block a character or make a
  /// trigger pair. Every layer meets every layer by default. A world of many triggers that only
  /// one collider reacts to (the tiles of a track) keeps the other moving colliders out of their
  /// pair search this way. Ray casts choose their layers by their own mask.
  void setLayerCollisions(int layer, std::uint32_t layers);
  /// Whether colliders on layers `a` and `b` meet.
  [[nodiscard]] bool layersCollide(int a, int b) const;

  /// The nearest collider hit by a ray from `origin` along `direction` (any length > 0) within
  /// `maxDistance` world units, among colliders on a layer of `layerMask` (bit n = layer n).
  /// Triggers are hit too; a collider that contains the origin is not. Colliders that went
  /// live this frame are included and moved static ones are seen where they are now; moving
  /// colliders (bodies, followers) where the last fixed step or move left them.
  /// Nothing hit, a zero direction or a non-positive length: no value.
  [[nodiscard]] std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                                  std::uint32_t layerMask = kAllLayers);

  /// Brings the Bullet world up to date with colliders that went live or changed (run before
  /// every step and query; cheap when nothing changed).
  void sync();

  /// Number of colliders with a body in the world (as of the last sync).
  [[nodiscard]] std::size_t colliderCount() const;
  /// The server behind the module (benchmarks and diagnostics).
  [[nodiscard]] PhysicsServer& server() { return *server_; }

  /// One fixed step of `dt` seconds: sync, Bullet step, poses written back, trigger callbacks.
  void fixedStep(Engine& engine, float dt) override;
  /// Forgets the overlaps of the scene being unloaded (its colliders leave one by one after).
  void sceneUnloading(Scene& scene) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;

  struct Pair {
    std::uint64_t triggerSerial;
    std::uint64_t otherSerial;
    ObjectId trigger;
    ObjectId other;
    PhysicsBody triggerBody;
    PhysicsBody otherBody;
  };

  // Notifications from the components.
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void colliderChanged(Collider& c);
  void ownerEnabled(GameObject& o);
  void ownerDisabled(GameObject& o);
  void rigidbodyChanged(const Rigidbody& rb);

  void queue(Collider& c);
  void queueSubtree(GameObject& o);
  GameObject* ownerOf(const Collider& c) const;
  void rebuild(Collider& c);
  void release(Collider& c);
  void addToList(Collider& c);
  void removeFromList(Collider& c);
  void unwatch(Collider& c);
  void followTransform(Collider& c);
  void transformChanged(Transform& t) override;
  void syncMovedStatics();
  void writeBack(Collider& c);
  void measureBodyOffset(Collider& c, GameObject& owner, const glm::vec3& centre, const glm::quat& rotation);
  void dispatchTriggers(Engine& engine);
  bool pairAlive(const Pair& p) const;
  void callSide(Engine& engine, const Pair& p, bool triggerSide, int hook);

  std::unique_ptr<PhysicsServer> server_;
  std::vector<ObjectId> pending_;        // colliders to (re)build at the next sync
  std::vector<ObjectId> dirtyOwners_;    // objects whose body owner status changed
  // The objects with a live Rigidbody or CharacterController, each with how many it has.
  std::unordered_map<const GameObject*, int> owners_;
  std::vector<ObjectId> moved_;          // objects whose static colliders' transforms changed
  std::size_t staticCount_ = 0;
  std::vector<Collider*> movers_;        // every collider that is not static, checked each step
  std::vector<ObjectId> regrouped_;      // followers moved away from their body (scratch)
  std::vector<Pair> pairs_, nextPairs_;
  std::vector<BodyPair> scratch_;
};

}  // namespace qf
