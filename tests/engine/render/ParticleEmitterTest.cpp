// Particle simulation, headless: emission by bursts and rate, lifetimes, gravity, caps, copies.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTypes.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

class Particles : public ::testing::Test {
 protected:
  // An emitter with no continuous emission unless a test sets it.
  ParticleEmitter& make(std::function<void(ParticleEmitter&)> setup) {
    registerRenderTypes();
    ParticleEmitter* out = nullptr;
    // The settings are made inside the load callback, so they are in place when the emitter
    // awakes. A burst at time 0 can therefore be counted as soon as make() returns.
    world.load([&](Scene& s) {
      GameObject& o = s.createObject("Sparks");
      o.transform().setPosition({1, 2, 3});
      ParticleEmitter& e = o.addComponent<ParticleEmitter>();
      // Set before `setup` runs, so a test that wants continuous emission can still override it.
      e.rateOverTime = 0.0f;
      setup(e);
      out = &e;
    });
    return *out;
  }
  test::TestWorld world;
};

TEST_F(Particles, BurstAtZeroShowsAtOnceAndLaterBurstsOnTime) {
  ParticleEmitter& e = make([](ParticleEmitter& p) { p.bursts = {{0.0f, 12}, {0.5f, 5}}; });
  EXPECT_EQ(e.particleCount(), 12u) << "played on awake: the time-0 burst is out before the first frame";
  for (const Particle& p : e.particles()) EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
  world.step(29);  // 0.483 s
  EXPECT_EQ(e.particleCount(), 12u);
  world.step(1);  // 0.5 s
  EXPECT_EQ(e.particleCount(), 17u);
}

TEST_F(Particles, RateEmitsPerSecondAndLifetimeRemoves) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.rateOverTime = 30.0f;
    p.startLifetime = 0.5f;
  });
  world.step(15, 1.0f / 60.0f);  // 0.25 s at 30/s
  // 30 per second for 0.25 s is 7.5, but particles come whole, so both 7 and 8 must pass.
  EXPECT_NEAR(static_cast<double>(e.particleCount()), 7.5, 1.0);
  world.step(60, 1.0f / 60.0f);  // steady state: rate x lifetime alive
  // After 75 frames, 1.25 s, the first particles have long expired. Births and deaths balance at
  // 30 x 0.5 = 15.
  EXPECT_NEAR(static_cast<double>(e.particleCount()), 15.0, 1.5);
  for (const Particle& p : e.particles()) EXPECT_LT(p.age, 0.5f);
}

TEST_F(Particles, GravityPullsDownAndFadeOutLowersAlpha) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.bursts = {{0.0f, 20}};
    // Without a starting speed the emission direction drops out, and each particle falls straight
    // down from the emitter's height of 2.
    p.startSpeed = 0.0f;
    p.gravity = 9.81f;
    p.startLifetime = 2.0f;
    p.startColor = Color{1, 0.5f, 0, 1};
  });
  world.step(60, 1.0f / 60.0f);
  ASSERT_EQ(e.particleCount(), 20u);
  for (const Particle& p : e.particles()) {
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    // The exact fall after 1 s is 4.905, to y = -2.905. Stepping frame by frame can be off by
    // about half a frame's worth of speed, 9.81 / 120 = 0.08, which the tolerance of 0.1 covers.
    EXPECT_NEAR(p.position.y, 2.0f - 0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(e.colorOf(p).a, 0.5f, 0.01f) << "half its life gone";
    EXPECT_EQ(e.colorOf(p).r, 1.0f);
  }
}

TEST_F(Particles, CapStopAndNonLoopingCycle) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.rateOverTime = 1000.0f;
    p.maxParticles = 25;
    p.looping = false;
    p.duration = 0.2f;
    p.startLifetime = 10.0f;
  });
  world.step(6, 1.0f / 60.0f);
  // Six frames at 1000 per second ask for about 100 particles. The 10 s lifetime means none
  // expire, so the count rests exactly on the cap.
  EXPECT_EQ(e.particleCount(), 25u) << "capped";
  world.step(12, 1.0f / 60.0f);
  EXPECT_FALSE(e.isPlaying()) << "one cycle of 0.2 s, then it stops emitting";
  // Playing and alive are separate states: emission ended with the cycle at 0.2 s, but the
  // particles already out live on until they expire or clear() drops them.
  EXPECT_TRUE(e.isAlive());
  e.clear();
  EXPECT_FALSE(e.isAlive());
  e.play();
  world.step(1);
  EXPECT_GT(e.particleCount(), 0u) << "play() starts a new cycle";
}

TEST_F(Particles, AOneShotEffectRemovesItsObjectAfterItsLastParticle) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.looping = false;
    p.duration = 0.1f;
    p.startLifetime = 0.5f;
    p.bursts = {ParticleBurst{0.0f, 20}};
    p.destroyWhenDone = true;
  });
  // The Ref turns false once the object is destroyed. `e` is a plain reference into that object
  // and must not be used after that point.
  Ref<GameObject> burst = e.gameObject();
  world.step(29, 1.0f / 60.0f);  // the particles live 0.5 s: some are still there
  EXPECT_TRUE(burst);
  // 32 frames in total make 0.533 s, just past the 0.5 s lifetime.
  world.step(3, 1.0f / 60.0f);
  EXPECT_FALSE(burst);
}

TEST_F(Particles, AnEffectWaitsForItsLongestLivedEmitter) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.looping = false;
    p.duration = 0.1f;
    p.startLifetime = 0.2f;
    p.bursts = {ParticleBurst{0.0f, 5}};
    p.destroyWhenDone = true;
  });
  // The smoke is a child of the object to be removed, so removing the parent as soon as its own
  // sparks end would cut the smoke off.
  ParticleEmitter& smoke = world.scene().createObject("Smoke", &e.gameObject()).addComponent<ParticleEmitter>();
  smoke.rateOverTime = 0.0f;
  smoke.looping = false;
  smoke.duration = 0.1f;
  smoke.startLifetime = 1.0f;
  // Emitted by hand, because this emitter has neither a rate nor bursts.
  smoke.emit(5);
  Ref<GameObject> effect = e.gameObject();
  world.step(30, 1.0f / 60.0f);  // the root's sparks are gone, the smoke is not
  EXPECT_TRUE(effect);
  // 65 frames in total make 1.083 s, past the smoke's 1 s lifetime.
  world.step(35, 1.0f / 60.0f);
  EXPECT_FALSE(effect);
}

TEST_F(Particles, AnEmitterThatNeverPlayedIsNotRemoved) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.playOnAwake = false;
    // An emitter waiting for play() has no particles and is not emitting, just like a finished
    // one. Only the fact that it never played tells them apart.
    p.destroyWhenDone = true;
  });
  Ref<GameObject> holder = e.gameObject();
  world.step(10);
  EXPECT_TRUE(holder);
}

TEST_F(Particles, StartColourChangesOnlyNewParticles) {
  ParticleEmitter& e = make([](ParticleEmitter& p) {
    p.bursts = {{0.0f, 3}};
    p.startColor = Color{1, 0, 0, 1};
  });
  e.startColor = Color{0, 1, 0, 1};
  e.emit(2);
  ASSERT_EQ(e.particleCount(), 5u);
  // A particle keeps the colour it was born with. Indices 0 to 2 are the red burst, 3 and 4 the
  // green ones added after it.
  EXPECT_EQ(e.particles()[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(e.particles()[4].color, (Color{0, 1, 0, 1}));
}

TEST_F(Particles, SameSetupSameParticlesAndCopiesStartEmpty) {
  auto setup = [](ParticleEmitter& p) {
    p.rateOverTime = 50.0f;
    p.shape = EmitterShape::Sphere;
    // The fixed seed makes the random directions repeat, so two separate worlds can be compared
    // with exact equality.
    p.seed = 7;
  };
  ParticleEmitter& e = make(setup);
  world.step(30);
  test::TestWorld other;
  ParticleEmitter* f = nullptr;
  other.load([&](Scene& s) {
    GameObject& o = s.createObject("Sparks");
    o.transform().setPosition({1, 2, 3});
    f = &o.addComponent<ParticleEmitter>();
    // Mirrors what make() does, in the same order, so both emitters start from identical settings.
    f->rateOverTime = 0.0f;
    setup(*f);
  });
  other.step(30);
  ASSERT_EQ(e.particleCount(), f->particleCount());
  for (std::size_t i = 0; i < e.particleCount(); ++i) EXPECT_EQ(e.particles()[i].position, f->particles()[i].position);

  GameObject& copy = world.scene().instantiate(e.gameObject());
  ParticleEmitter* c = copy.getComponent<ParticleEmitter>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rateOverTime, 50.0f);
  EXPECT_EQ(c->shape, EmitterShape::Sphere);
  EXPECT_EQ(c->particleCount(), 0u) << "a copy takes the settings, not the live particles";
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// No loop of the emitter depends on a frame being short: a frame of 1e10 s (a stall, a
// mistaken script) returns at once and leaves only young, finite particles.
TEST(ParticlesUnderHugeFrames, ALoopingEmitterStepsAnyFiniteTimeInBoundedWork) {
  registerRenderTypes();
  // With a 0.2 s cycle, 1e10 s holds 5e10 cycles, far too many to walk one by one. 3e38 is close
  // to the largest float, where careless arithmetic overflows to infinity.
  for (float dt : {1.0e10f, 3.0e38f, 1234.5f}) {
    test::TestWorld world;
    ParticleEmitter* e = nullptr;
    world.load([&](Scene& s) {
      e = &s.createObject("Sparks").addComponent<ParticleEmitter>();
      e->looping = true;
      e->duration = 0.2f;
      e->rateOverTime = 40.0f;
      e->bursts = {{0.0f, 6}, {0.1f, 3}};
      e->startLifetime = 0.5f;
    });
    world.step(1, dt);
    EXPECT_LE(e->particleCount(), static_cast<std::size_t>(e->maxParticles)) << dt;
    EXPECT_GT(e->particleCount(), 0u) << "the last cycles of the frame still emitted: " << dt;
    for (const Particle& p : e->particles()) {
      // Checked against each particle's own lifetime: what was born and expired within the huge
      // frame must not be left over.
      EXPECT_LT(p.age, p.lifetime) << dt;
      EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z)) << dt;
    }
    // And it goes on as usual afterwards.
    world.step(30, 1.0f / 60.0f);
    EXPECT_GT(e->particleCount(), 0u) << dt;
  }
}

}  // namespace
}  // namespace qf
