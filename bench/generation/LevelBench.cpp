// The level's hot paths, measured as the game runs them (Release medians; targets in brackets):
//   LevelBuild          loading the game scene, the frame that builds its 1,512 tiles and the
//                       first frame after it (static colliders join the physics world there,
//                       tiles run their first start and update)          [4 ms, 15 M instructions]
//   BonusGroupFrame     the frame in which the painter's progress adds 189 bonus tiles, plus
//                       putting their colliders into the physics world                       [0.5 ms]
//   Destroy189Frame     the frame in which the 189 tiles of the first group fall behind      [0.2 ms]
//   SteadyFrame         a frame of 0.02 s (one fixed step) with the whole initial track alive [0.1 ms]
//   RunningFrame        a frame at 60 per second while the runner runs and pushes the painter
//                       over the full track (movement, painting, progress)
//                                                                    [0.1 ms, 150 K instructions]
//   WholeLevel          level 3 played headless from the first touch to the popup's end at 60
//                       frames per second, taps on the gauge as a player does; the counter
//                       "x_real_time" is simulated seconds per wall second                [>= 1000x]
// Each timed region is one engine frame (or the scene load plus one frame); set-up and tear-down
// between iterations are not timed (manual time). Every case plays in a world of its own, made
// and dropped with the case, so no case sees what an earlier one left behind (the shared
// GameManager instance above all). A case whose scenario does not reach its end errors, and the
// benchmark's status then fails (bench/support/BenchReporter.h).
#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/support/Valgrind.h"
#include "tests/game/generation/LevelWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
using qf::bench::repetitions;
using qf::test::LevelWorld;

constexpr int kLevel = 29;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void movePainterTo(float z) {
  qf::Transform& t = GameManager::instance->painterContainer->transform();
  glm::vec3 p = t.position();
  p.z = z;
  t.setPosition(p);
}

void BM_LevelBuild(benchmark::State& state) {
  LevelWorld w(kLevel);
  w.engine.scenes().registerScene("Empty", [](qf::Scene&) { return qf::Status{}; });
  for (auto _ : state) {
    if (!w.engine.scenes().loadNow("Empty")) std::abort();
    QF_PROFILE_TOGGLE();
    const auto t0 = Clock::now();
    if (!w.loadGameScene()) std::abort();
    w.step(1, 0.02f);
    w.step(1, 0.02f);
    state.SetIterationTime(secondsSince(t0));
    QF_PROFILE_TOGGLE();
    if (w.generator().plaqueContainer->childCount() != 1512) state.SkipWithError("level not built");
  }
}
BENCHMARK(BM_LevelBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(repetitions(3))->ReportAggregatesOnly(true);

void BM_BonusGroupFrame(benchmark::State& state) {
  LevelWorld w(kLevel);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  qf::PhysicsWorld& physics = *w.engine.module<qf::PhysicsWorld>();
  GameManager::instance->isModeLancer = true;  // no throw mode logic: measure the track alone
  // Park the painter past the initial track so the frame's other work is the steady kind.
  movePainterTo(420.0f);
  g.nbNormalGenerate = 14;
  w.step(1, 0.02f);
  w.step(1, 0.02f);
  for (auto _ : state) {
    const int rows = g.nbY;
    // Crossing the next multiple of 30 adds one count and one group in that frame.
    movePainterTo(30.0f * static_cast<float>(g.nbNormalGenerate) + 1.0f);
    QF_PROFILE_TOGGLE();
    const auto t0 = Clock::now();
    w.step(1, 0.02f);
    physics.sync();  // what the next fixed step would do first with the new colliders
    state.SetIterationTime(secondsSince(t0));
    QF_PROFILE_TOGGLE();
    if (g.nbY != rows + 21) state.SkipWithError("no group added");
    // Keep the scene from growing without bound: drop the old groups (not timed).
    state.PauseTiming();
    std::size_t keep = 189 * 2;
    std::size_t n = g.plaqueContainer->childCount();
    for (qf::GameObject& t : g.plaqueContainer->children())
      if (n-- > keep) w.scene().destroy(t);
    w.step(1, 0.02f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BonusGroupFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(repetitions(3))->ReportAggregatesOnly(true);

void BM_Destroy189Frame(benchmark::State& state) {
  LevelWorld w(kLevel);
  for (auto _ : state) {
    w.buildLevel();
    GameManager::instance->isModeLancer = true;
    w.step(2, 0.02f);  // the colliders are in the physics world, every tile has started
    PlaqueGenerator& g = w.generator();
    const std::size_t before = g.plaqueContainer->childCount();
    // Row 20 stands at 50.4: just past 50.4 + 17.5 the first group's 21 rows go, row 21 stays.
    movePainterTo(67.95f);
    QF_PROFILE_TOGGLE();
    const auto t0 = Clock::now();
    w.step(1, 0.02f);
    state.SetIterationTime(secondsSince(t0));
    QF_PROFILE_TOGGLE();
    if (before - g.plaqueContainer->childCount() != 189) state.SkipWithError("not 189 tiles removed");
  }
}
BENCHMARK(BM_Destroy189Frame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30)->Repetitions(repetitions(3))->ReportAggregatesOnly(true);

void BM_SteadyFrame(benchmark::State& state) {
  LevelWorld w(kLevel);
  w.buildLevel();
  GameManager::instance->isModeLancer = true;
  w.step(5, 0.02f);
  for (auto _ : state) {
    QF_PROFILE_TOGGLE();
    const auto t0 = Clock::now();
    w.step(1, 0.02f);
    state.SetIterationTime(secondsSince(t0));
    QF_PROFILE_TOGGLE();
  }
  if (w.generator().plaqueContainer->childCount() != 1512) state.SkipWithError("track not whole");
}
BENCHMARK(BM_SteadyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(repetitions(3))->ReportAggregatesOnly(true);

// A press and release at `at` (frame pixels), as a finger would, applied at the next frame.
void touch(LevelWorld& w, glm::vec2 at) {
  w.input->queue({.action = qf::InputAction::Press, .position = at});
  w.step();
  w.input->queue({.action = qf::InputAction::Release, .position = at});
}

void BM_RunningFrame(benchmark::State& state) {
  LevelWorld w(kLevel, true);
  w.buildLevel();
  touch(w, {432.0f, 500.0f});
  w.step(60);  // one second into the run: the whole track is alive ahead
  for (auto _ : state) {
    QF_PROFILE_TOGGLE();
    const auto t0 = Clock::now();
    w.step();
    state.SetIterationTime(secondsSince(t0));
    QF_PROFILE_TOGGLE();
  }
  if (!GameManager::instance->isGameStarted || GameManager::gameOver) state.SkipWithError("the runner is not running");
}
BENCHMARK(BM_RunningFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(repetitions(3))->ReportAggregatesOnly(true);

void BM_WholeLevel(benchmark::State& state) {
  double simulated = 0.0, wall = 0.0;
  for (auto _ : state) {
    LevelWorld w(3, true);
    QF_PROFILE_TOGGLE();
    const auto t0 = Clock::now();
    w.buildLevel();
    touch(w, {432.0f, 500.0f});
    int frames = 2;
    for (; frames < 4000 && !GameManager::levelCompleted; ++frames) {
      // Taps on the gauge every tenth frame of the throw, as a keen player does.
      if (GameManager::instance->isModeLancer && frames % 10 == 0) touch(w, {432.0f, 900.0f});
      w.step();
    }
    const double seconds = secondsSince(t0);
    state.SetIterationTime(seconds);
    QF_PROFILE_TOGGLE();
    if (!GameManager::levelCompleted) state.SkipWithError("the level did not end");
    simulated += frames * static_cast<double>(LevelWorld::kDt);
    wall += seconds;
  }
  state.counters["x_real_time"] = simulated / wall;
}
BENCHMARK(BM_WholeLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(repetitions(3))->ReportAggregatesOnly(true);

}  // namespace
