#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderWorld.h"

namespace qf {

void ParticleEmitter::play() {
  playing_ = true;
  played_ = true;
  cycleTime_ = 0.0f;
  emitDebt_ = 0.0f;
  // Bursts at time 0 fire at once, so a burst effect shows in the frame it is played.
  for (const ParticleBurst& b : bursts)
    if (b.time <= 0.0f) emit(b.count);
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

void ParticleEmitter::emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) spawnOne();
}

Color ParticleEmitter::colorOf(const Particle& p) const {
  Color c = p.color;
  if (fadeOut) c.a *= std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f);
  return c;
}

void ParticleEmitter::seedIfNeeded() {
  if (seeded_) return;
  seeded_ = true;
  const std::uint64_t base = seed != 0 ? static_cast<std::uint32_t>(seed) : serial();
  rng_ = base * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
}

float ParticleEmitter::random01() {
  seedIfNeeded();
  // splitmix64: small, fast and plenty for sparks.
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEmitter::spawnOne() {
  glm::vec3 origin(0.0f);
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  if (attached()) {
    origin = transform().position();
    rotation = transform().rotation();
  }
  glm::vec3 dir;
  if (shape == EmitterShape::Sphere) {
    const float z = random01() * 2.0f - 1.0f, a = random01() * glm::two_pi<float>();
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    dir = glm::vec3(r * std::cos(a), z, r * std::sin(a));
  } else {
    // Uniform over the spherical cap around +y of half-angle coneAngle.
    const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    const float y = 1.0f - random01() * (1.0f - cosMax), a = random01() * glm::two_pi<float>();
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    dir = rotation * glm::vec3(r * std::cos(a), y, r * std::sin(a));
  }
  Particle p;
  p.position = origin + dir * (radius * random01());
  p.velocity = dir * startSpeed;
  p.lifetime = startLifetime > 0.0f ? startLifetime : 0.001f;
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0.0f) return;
  // Age and move what is alive, dropping expired particles (order kept: deterministic output).
  const glm::vec3 pull(0.0f, -gravity * dt, 0.0f);
  std::size_t kept = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += pull;
    p.position += p.velocity * dt;
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  if (!playing_) return;
  const float cycle = duration > 0.0f ? duration : 0.001f;
  float from = cycleTime_, to = cycleTime_ + dt;
  // A frame of many cycles (a stall, a huge scripted frame time) plays only its last few: what
  // earlier cycles emitted would be gone by now (nothing outlives a frame that long), and the
  // loop below stays a few passes for any finite time. fmod keeps the phase exact.
  constexpr float kCyclesPlayed = 4.0f;
  if (looping && std::isfinite(to) && to > cycle * (kCyclesPlayed + 1.0f)) {
    to = std::fmod(to, cycle) + kCyclesPlayed * cycle;
    from = std::min(from, to);
  }
  if (!std::isfinite(to)) to = cycle;  // an infinite frame ends the cycle
  // Bursts inside (from, to], wrapping into the next cycle when looping.
  while (true) {
    const float end = std::min(to, cycle);
    for (const ParticleBurst& b : bursts)
      if (b.time > from && b.time <= end) emit(b.count);
    emitDebt_ += rateOverTime * (end - from);
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    emit(n);
    if (to < cycle) {
      cycleTime_ = to;
      break;
    }
    if (!looping) {
      playing_ = false;
      cycleTime_ = cycle;
      break;
    }
    // A new cycle begins: its bursts at time 0 fire now.
    to -= cycle;
    from = 0.0f;
    for (const ParticleBurst& b : bursts)
      if (b.time <= 0.0f) emit(b.count);
    if (to <= 0.0f) {
      cycleTime_ = 0.0f;
      break;
    }
    from = 0.0f;
  }
}

void ParticleEmitter::awake() {
  if (playOnAwake) play();
}

void ParticleEmitter::update() {
  simulate(engine().time().deltaTime);
  if (!destroyWhenDone || !played_ || isAlive()) return;
  // An effect made of several emitters goes when the last of them is done.
  for (const ParticleEmitter* e : gameObject().getComponentsInChildren<ParticleEmitter>())
    if (e->isAlive()) return;
  scene().destroy(gameObject());
}

void ParticleEmitter::describe(SchemaBuilder<ParticleEmitter>& s) {
  using S = ParticleEmitterSettings;
  s.field("startColor", &S::startColor)
      .field("startLifetime", &S::startLifetime)
      .field("startSpeed", &S::startSpeed)
      .field("startSize", &S::startSize)
      .field("gravity", &S::gravity)
      .field("rateOverTime", &S::rateOverTime)
      .field("bursts", &S::bursts)
      .field("duration", &S::duration)
      .field("looping", &S::looping)
      .field("playOnAwake", &S::playOnAwake)
      .field("maxParticles", &S::maxParticles)
      .field("shape", &S::shape)
      .field("coneAngle", &S::coneAngle)
      .field("radius", &S::radius)
      .field("fadeOut", &S::fadeOut)
      .field("seed", &S::seed)
      .field("destroyWhenDone", &S::destroyWhenDone)
      .op("play", &ParticleEmitter::play)
      .op("stop", &ParticleEmitter::stop)
      .op("clear", &ParticleEmitter::clear)
      .op("emit", &ParticleEmitter::emit);
}

void ParticleEmitter::onEnable() {
  if (RenderWorld* w = RenderWorld::of(engine())) w->particles.add(*this);
}

void ParticleEmitter::onDisable() {
  if (renderSlot_ >= 0)
    if (RenderWorld* w = RenderWorld::of(engine())) w->particles.remove(*this);
}

}  // namespace qf
