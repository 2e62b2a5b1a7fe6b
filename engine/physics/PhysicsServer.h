#pragma once
// PhysicsServer: the Bullet world behind opaque body handles. It knows nothing of scenes,
// objects or components; PhysicsWorld (the engine module) drives it from the colliders.
//
// It is Bullet used as its documentation intends, with the settings that suit a world of many
// resting (static, often trigger) bodies that come and go in large batches:
//  - Static bodies wait until flush() (called before every step and query) and join the world
//    together. The static triggers of one flush (a group of tiles) are batched, at most 256 a
//    batch, each batch one Bullet object (a box around them) where there were hundreds, which
//    leaves the world whole once its bodies are gone. A ray meets them one by one. Their
//    overlaps need no contact points: they stay out of Bullet's pair search, and after each
//    step the server tests the moving bodies against them itself, shape against shape (a pair
//    lasts exactly while the shapes overlap; a body that has not moved keeps its overlaps). A
//    batched body that moves or changes shape leaves its batch for good.
//  - Pair search is deferred to the step, static bodies sleep and the world never forces box
//    updates, so a step touches only the few moving bodies; a kinematic body left unmoved for
//    2 s sleeps too (Bullet would keep it awake) until it is moved or a static body joins the
//    world or moves onto it.
//  - Bodies of one family (the colliders moving with one rigid body or character) never collide
//    or pair with each other, and bodies on layers that do not meet never collide or pair.
//  - A world that has become empty (a scene switch) starts afresh at its next body, so what
//    happens in it never depends on what ran in it before.
//
// Handles are {index, generation}; zero is null and a destroyed body's handle reads as invalid.
// Units are world units and seconds; rotations are unit quaternions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace qf {

/// Opaque handle of a physics body; zero is null, a destroyed body's handle is stale.
struct PhysicsBody {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr explicit operator bool() const { return index != 0; }
  friend constexpr bool operator==(PhysicsBody, PhysicsBody) = default;
};

/// Primitive shapes (all convex, so every body can be swept).
enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

/// A shape in world units, centred on the body's origin.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  /// Box: half the size along each local axis (units, each > 0).
  glm::vec3 halfExtents{0.5f};
  /// Sphere and capsule radius (units, > 0).
  float radius = 0.5f;
  /// Capsule: full height including both caps (units; below 2 × radius it is a sphere).
  float height = 2.0f;
  /// Capsule axis: 0 x, 1 y, 2 z.
  int axis = 1;
  friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

/// How a body moves.
enum class BodyKind : std::uint8_t {
  Static,     ///< never moves by itself; sleeps; moved only by setPose
  Kinematic,  ///< moved by setPose; pushes dynamic bodies; counts as moving for trigger pairs
  Dynamic,    ///< simulated: gravity, forces, contacts
};

/// Settings of a new body (designated initialisers: `{.shape = ..., .kind = ...}`).
struct BodyDesc {
  ShapeDesc shape;
  BodyKind kind = BodyKind::Static;
  /// World pose of the shape's centre.
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// A trigger reports overlaps and is hit by ray casts but never blocks anything.
  bool isTrigger = false;
  /// Layer 0..31: which other layers it meets, and ray cast masks.
  int layer = 0;
  /// Bodies with the same nonzero family never collide, pair or block each other's sweeps.
  std::uint32_t family = 0;
  /// Dynamic bodies: mass (kg, > 0), linear and angular damping per second (0..1 as Bullet uses
  /// them) and whether world gravity acts on the body.
  float mass = 1.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  bool useGravity = true;
  /// Caller's value, returned with hits and pairs (the module stores a component handle).
  std::uint64_t user = 0;
};

/// A ray or sweep hit.
struct BodyHit {
  PhysicsBody body;
  std::uint64_t user = 0;
  /// World point and unit surface normal (pointing out of the hit body).
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  /// Fraction of the ray or sweep travelled before the hit, 0..1.
  float fraction = 1.0f;
};

/// Two bodies that overlap, at least one of them a trigger (a.index < b.index).
struct BodyPair {
  PhysicsBody a;
  PhysicsBody b;
  std::uint64_t userA = 0;
  std::uint64_t userB = 0;
};

class PhysicsServer {
 public:
  /// An empty world, gravity (0, -9.81, 0).
  PhysicsServer();
  ~PhysicsServer();
  PhysicsServer(const PhysicsServer&) = delete;
  PhysicsServer& operator=(const PhysicsServer&) = delete;

  /// Creates a body. Static bodies join the world at the next flush(); others at once.
  /// A shape with a non-positive size is a bug (asserts).
  PhysicsBody createBody(const BodyDesc& desc);
  /// Removes and frees a body: from now on no query, sweep, step or pair sees it, and its handle
  /// is stale. A null or stale handle is a no-op.
  void destroyBody(PhysicsBody body);
  /// True while `body` names a live body.
  [[nodiscard]] bool isValid(PhysicsBody body) const;
  /// Number of live bodies (pending ones included).
  [[nodiscard]] std::size_t bodyCount() const { return liveCount_; }

  /// Adds the batched static bodies to the world. Cheap when nothing is pending.
  void flush();

  /// Moves a body. Kinematic bodies get the velocity of the move at the next step (so they push
  /// dynamic ones); dynamic bodies are teleported and woken; static ones just move.
  void setPose(PhysicsBody body, const glm::vec3& position, const glm::quat& rotation);
  /// World pose of a body's centre.
  void pose(PhysicsBody body, glm::vec3& position, glm::quat& rotation) const;
  /// Replaces the shape (keeps pose and kind).
  void setShape(PhysicsBody body, const ShapeDesc& shape);
  /// Switches a non-static body between kinematic and dynamic. Switching to or from static is a
  /// bug (create another body instead).
  void setKind(PhysicsBody body, BodyKind kind);
  /// The body's current kind.
  [[nodiscard]] BodyKind kind(PhysicsBody body) const;
  /// Dynamic bodies: mass (kg > 0), damping, gravity switch. No effect on other kinds.
  void setMass(PhysicsBody body, float mass);
  void setDamping(PhysicsBody body, float linear, float angular);
  void setUseGravity(PhysicsBody body, bool useGravity);

  /// Velocities (units/s, rad/s). A sleeping or non-dynamic body reads exactly zero.
  [[nodiscard]] glm::vec3 linearVelocity(PhysicsBody body) const;
  [[nodiscard]] glm::vec3 angularVelocity(PhysicsBody body) const;
  /// Sets velocities of a dynamic body and wakes it (no effect on other kinds).
  void setLinearVelocity(PhysicsBody body, const glm::vec3& v);
  void setAngularVelocity(PhysicsBody body, const glm::vec3& w);
  /// Adds a world force (N) acting through the centre during the next step: Δv = F / m × dt.
  void applyForce(PhysicsBody body, const glm::vec3& force);
  /// True when a dynamic body has come to rest and sleeps.
  [[nodiscard]] bool isSleeping(PhysicsBody body) const;
  /// Wakes a sleeping dynamic body.
  void wake(PhysicsBody body);

  /// World gravity (units/s²), applied to dynamic bodies with gravity on, asleep or awake.
  void setGravity(const glm::vec3& g);
  [[nodiscard]] glm::vec3 gravity() const;

  /// The layers (bit n = layer n) whose bodies meet the bodies on `layer` (0..31): they pair
  /// (contacts, trigger pairs) and block each other's sweeps. The other way round follows, so
  /// the relation stays symmetric. Every layer meets every layer until told otherwise; ray casts
  /// choose their layers by their own mask.
  void setLayerCollisions(int layer, std::uint32_t layers);
  /// Whether bodies on layers `a` and `b` meet.
  [[nodiscard]] bool layersCollide(int a, int b) const;

  /// Runs one simulation step of `dt` seconds (flushes first).
  void step(float dt);

  /// The pairs overlapping after the last step that involve a trigger, sorted by (a, b) index.
  void triggerPairs(std::vector<BodyPair>& out) const;

  /// Nearest body hit by the ray from `origin` along unit `direction` within `maxDistance`,
  /// on a layer in `layerMask`. Triggers are hit; a body containing the origin is not.
  [[nodiscard]] bool rayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             std::uint32_t layerMask, BodyHit& hit);

  /// Sweeps the shape of `body` (its current rotation) from `from` to `to` against solid static
  /// and kinematic bodies of other families (dynamic ones are pushed by the step instead);
  /// hits that the motion leaves behind are ignored. False: the path is free.
  [[nodiscard]] bool sweep(PhysicsBody body, const glm::vec3& from, const glm::vec3& to, BodyHit& hit);
  /// The translation that pushes `body`, at its current pose, out of the deepest solid static or
  /// kinematic body of another family that it penetrates (zero when it touches nothing).
  [[nodiscard]] glm::vec3 penetration(PhysicsBody body);

 private:
  struct Impl;
  void startAfreshIfEmpty();
  std::unique_ptr<Impl> impl_;
  std::size_t liveCount_ = 0;
};

}  // namespace qf
