#pragma once
// ParticleEmitter: a CPU particle effect (colour-wall sparks, colour bursts), drawn as
// camera-facing round billboards.
//
// Simulation runs in update() whether or not there is a window, so headless runs see the same
// particle counts. Particles live in world space: moving the emitter does not drag them along.
// New particles start at the emitter (within `radius`), moving at `startSpeed` along its up axis
// (+y) spread by `coneAngle` (Cone) or in any direction (Sphere), fall with `gravity`, and fade
// out over their life when `fadeOut` is set. Changing `startColor` affects new particles only.
//
// Randomness comes from the emitter's own generator (seeded from `seed`, or from its creation
// order when `seed` is 0), never from the game's shared generator, so effects cannot change a
// level's layout.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Schema.h"

namespace qf {

template <class T>
class DrawableList;

/// Where new particles head.
enum class EmitterShape : std::uint8_t { Cone, Sphere };

/// `count` particles at once, `time` seconds into each cycle of the emitter.
struct ParticleBurst {
  using IsSchemaStruct = void;
  float time = 0.0f;
  int count = 10;
  static void describe(StructBuilder<ParticleBurst>& s) { s.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count); }
};

/// The designer's settings (copied with the emitter; the running state is not).
struct ParticleEmitterSettings {
  Color startColor{};
  /// Seconds a particle lives (> 0).
  float startLifetime = 1.0f;
  /// Initial speed, world units per second.
  float startSpeed = 5.0f;
  /// Billboard diameter, world units.
  float startSize = 0.3f;
  /// Downward acceleration, world units per second squared (9.81: earth's pull).
  float gravity = 0.0f;
  /// Continuous emission, particles per second.
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  /// Length of one cycle, seconds; a non-looping emitter stops emitting after one cycle.
  float duration = 5.0f;
  bool looping = true;
  /// Starts playing when the object is created.
  bool playOnAwake = true;
  /// Live particles are capped at this; further emission is dropped.
  int maxParticles = 1000;
  EmitterShape shape = EmitterShape::Cone;
  /// Half-angle of the cone around the up axis, degrees.
  float coneAngle = 25.0f;
  /// New particles start within this distance of the emitter.
  float radius = 0.0f;
  /// Alpha goes from the start colour's to 0 over each particle's life.
  bool fadeOut = true;
  /// Generator seed; 0: derived from the emitter's creation order.
  int seed = 0;
  /// Destroys the emitter's object (with its children) once it has played and the last particle
  /// of it and of every emitter below it is gone: one-shot effects clean up after themselves.
  bool destroyWhenDone = false;
};

/// One live particle (world space).
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.3f;
  Color color{};
};

class ParticleEmitter : public Behaviour, public ParticleEmitterSettings {
 public:
  ParticleEmitter() = default;
  ParticleEmitter(const ParticleEmitter& other) : Behaviour(other), ParticleEmitterSettings(other) {}

  /// Starts (or restarts) a cycle: emission and bursts begin again from time 0.
  void play();
  /// Stops emitting; live particles finish their lives.
  void stop();
  /// Removes every live particle.
  void clear();
  /// Emits `count` particles now (count <= 0 does nothing).
  void emit(int count);

  [[nodiscard]] bool isPlaying() const { return playing_; }
  /// Playing, or particles still alive.
  [[nodiscard]] bool isAlive() const { return playing_ || !particles_.empty(); }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  [[nodiscard]] std::size_t particleCount() const { return particles_.size(); }
  /// Colour of a particle as drawn now (the start colour faded by age).
  [[nodiscard]] Color colorOf(const Particle& p) const;

  /// Advances the simulation by `dt` seconds (called by update() with the frame time).
  void simulate(float dt);

  void awake() override;
  void update() override;

  static void describe(SchemaBuilder<ParticleEmitter>& s);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class DrawableList<ParticleEmitter>;
  void seedIfNeeded();
  float random01();
  void spawnOne();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool played_ = false;  // play() ran at least once
  float cycleTime_ = 0.0f;
  float emitDebt_ = 0.0f;
  std::uint64_t rng_ = 0;
  bool seeded_ = false;
  int renderSlot_ = -1;
};

}  // namespace qf

QF_ENUM_NAMES(qf::EmitterShape, "Cone", "Sphere");
