// The track's physics load, three ways in one run:
//   Layer        our engine: tiles are objects with a trigger BoxCollider, activated in groups;
//   BulletNaive  bare Bullet used the obvious way: objects added one by one as the track is
//                laid, default world settings;
//   BulletTuned  bare Bullet used well through its public interface: the same objects added in a
//                balanced order, deferred pair search, static triggers asleep, no forced AABB
//                updates.
// Cases (one kinematic box sweeps over the tiles, as the painter does):
//   Add1512    add 1,512 trigger tiles (9 columns × 168 rows, laid column by column as the
//              generator does) and run the first step;
//   Step       one fixed step with the box moving over 1,512 tiles;
//   Add189     add one more group of 189 tiles and step;
//   Remove189  remove the 189 tiles of the first group and step.
// Every variant also reports the trigger overlaps of each step, as the engine must.
// After the Google Benchmark table, a second table gives Layer / Tuned and Naive / Tuned for each
// case, from the medians of 5 randomly interleaved repetitions: what the engine's objects and
// components cost over Bullet itself (for information; the budgets are the level benchmark's).

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "bench/support/BenchReporter.h"
#include "game/generation/PlaqueGenerator.h"

namespace {

constexpr int kColumns = 9;
constexpr int kRowsPerGroup = 21;
constexpr int kGroups = 8;  // 1,512 tiles
constexpr float kPitch = PlaqueGenerator::tilePitchFor(PlaqueGenerator::kDefaultSizeScale);
constexpr float kDt = 0.02f;
constexpr float kMoverSpeed = 15.0f;  // units per second along the track

struct Tile {
  float x, z;
};

// Tile centres of rows [first, first + rows), columns outer and rows inner.
std::vector<Tile> tileCentres(int firstRow, int rows) {
  std::vector<Tile> out;
  for (int c = 0; c < kColumns; ++c) {
    for (int r = firstRow; r < firstRow + rows; ++r) out.push_back({(c - 4) * kPitch, r * kPitch});
  }
  return out;
}

float trackLength() { return kGroups * kRowsPerGroup * kPitch; }

// ---- bare Bullet ------------------------------------------------------------------------------

class BareWorld {
 public:
  explicit BareWorld(bool tuned) : tuned_(tuned) {
    dispatcher_.setDispatcherFlags(dispatcher_.getDispatcherFlags() | btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    if (tuned_) {
      broadphase_.m_deferedcollide = true;
      world_.setForceUpdateAllAabbs(false);
    }
    world_.setGravity(btVector3(0, -30.81f, 0));
    // The painter: a kinematic box that pairs with static triggers.
    mover_.setCollisionFlags(mover_.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    mover_.setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(&mover_, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  ~BareWorld() {
    for (auto& group : groups_) removeGroup(group);
    world_.removeRigidBody(&mover_);
  }

  // A group of tiles: its centres are known ahead; its Bullet objects exist while it is added
  // (making them is part of adding, as it is for the engine).
  struct Group {
    std::vector<Tile> tiles;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
  };

  Group makeGroup(int firstRow, int rows) { return Group{tileCentres(firstRow, rows), {}}; }

  void addGroup(Group& g) {
    for (const Tile& t : g.tiles) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&tileShape_);
      btTransform pose;
      pose.setIdentity();
      pose.setOrigin(btVector3(t.x, 0.5f, t.z));
      o->setWorldTransform(pose);
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      g.objects.push_back(std::move(o));
    }
    if (!tuned_) {
      for (auto& o : g.objects) world_.addCollisionObject(o.get());
      return;
    }
    std::vector<btCollisionObject*> order = balancedOrder(g.objects);
    for (btCollisionObject* o : order) {
      o->setActivationState(ISLAND_SLEEPING);
      world_.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
  }

  void removeGroup(Group& g) {
    for (auto& o : g.objects) world_.removeCollisionObject(o.get());
    g.objects.clear();
  }

  Group& keep(Group g) {
    groups_.push_back(std::move(g));
    return groups_.back();
  }

  void moveMover(float z) {
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(btVector3(0, 0.8f, z));
    motion_.setWorldTransform(pose);
    mover_.setWorldTransform(pose);
  }

  // One step, then the trigger overlaps the engine would report.
  int step() {
    world_.stepSimulation(kDt, 0);
    int overlaps = 0;
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      for (int k = 0; k < m->getNumContacts(); ++k) {
        if (m->getContactPoint(k).getDistance() < 0.0f) {
          ++overlaps;
          break;
        }
      }
    }
    return overlaps;
  }

 private:
  // Medians first, level by level, on the longest axis, over a packed copy of the centres.
  static std::vector<btCollisionObject*> balancedOrder(std::vector<std::unique_ptr<btCollisionObject>>& g) {
    struct Keyed {
      float p[3];
      btCollisionObject* object;
    };
    std::vector<Keyed> items;
    for (auto& o : g) {
      const btVector3& c = o->getWorldTransform().getOrigin();
      items.push_back({{c.x(), c.y(), c.z()}, o.get()});
    }
    std::vector<btCollisionObject*> out;
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, items.size()}}, next;
    while (!ranges.empty()) {
      next.clear();
      for (auto [lo, hi] : ranges) {
        if (lo >= hi) continue;
        float mn[3] = {items[lo].p[0], items[lo].p[1], items[lo].p[2]}, mx[3] = {mn[0], mn[1], mn[2]};
        for (std::size_t i = lo + 1; i < hi; ++i) {
          for (int a = 0; a < 3; ++a) {
            mn[a] = std::min(mn[a], items[i].p[a]);
            mx[a] = std::max(mx[a], items[i].p[a]);
          }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
          if (mx[a] - mn[a] > mx[axis] - mn[axis]) axis = a;
        }
        const std::size_t mid = lo + (hi - lo) / 2;
        std::nth_element(items.begin() + static_cast<std::ptrdiff_t>(lo), items.begin() + static_cast<std::ptrdiff_t>(mid),
                         items.begin() + static_cast<std::ptrdiff_t>(hi),
                         [axis](const Keyed& a, const Keyed& b) { return a.p[axis] < b.p[axis]; });
        out.push_back(items[mid].object);
        next.emplace_back(lo, mid);
        next.emplace_back(mid + 1, hi);
      }
      ranges.swap(next);
    }
    return out;
  }

  bool tuned_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btBoxShape tileShape_{btVector3(1.2f, 0.1f, 1.2f)};
  btBoxShape moverShape_{btVector3(0.5f, 0.5f, 0.5f)};
  btDefaultMotionState motion_;
  btRigidBody mover_{btRigidBody::btRigidBodyConstructionInfo(0.0f, &motion_, &moverShape_)};
  std::deque<Group> groups_;  // stable references for keep()
};

// ---- our layer ----------------------------------------------------------------------------------

class LayerWorld {
 public:
  LayerWorld() : physics_(engine_.addModule<qf::PhysicsWorld>()) {
    engine_.scenes().registerScene("bench", [](qf::Scene&) { return qf::Status{}; });
    (void)engine_.scenes().loadNow("bench");
    physics_.setGravity({0, -30.81f, 0});
    container_ = &scene().createObject("PlaqueContainer");
    mover_ = &scene().createObject("painter");
    mover_->addComponent<qf::BoxCollider>();
    mover_->addComponent<qf::Rigidbody>().setKinematic(true);
  }

  qf::Scene& scene() { return engine_.scene(); }

  // A group of tiles under an inactive parent: nothing is in the world until it is activated.
  qf::GameObject& makeGroup(int firstRow, int rows) {
    qf::GameObject& group = scene().createObject("group", container_);
    group.setActive(false);
    for (const Tile& t : tileCentres(firstRow, rows)) {
      qf::GameObject& tile = scene().createObject("tile", &group);
      tile.transform().setPosition({t.x, 0.5f, t.z});
      tile.transform().setLocalScale({2.4f, 0.2f, 2.4f});
      tile.addComponent<qf::BoxCollider>().setTrigger(true);
    }
    return group;
  }

  void moveMover(float z) { mover_->transform().setPosition({0, 0.8f, z}); }
  void step() { engine_.step(kDt); }
  qf::PhysicsWorld& physics() { return physics_; }

 private:
  qf::Engine engine_;
  qf::PhysicsWorld& physics_;
  qf::GameObject* container_ = nullptr;
  qf::GameObject* mover_ = nullptr;
};

// ---- cases --------------------------------------------------------------------------------------

void Add1512_Layer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<LayerWorld>();
    qf::GameObject& track = w->makeGroup(0, kGroups * kRowsPerGroup);
    state.ResumeTiming();
    track.setActive(true);
    w->step();
    state.PauseTiming();
    benchmark::DoNotOptimize(w->physics().colliderCount());
    w.reset();
    state.ResumeTiming();
  }
}

void add1512Bare(benchmark::State& state, bool tuned) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<BareWorld>(tuned);
    BareWorld::Group& track = w->keep(w->makeGroup(0, kGroups * kRowsPerGroup));
    state.ResumeTiming();
    w->addGroup(track);
    benchmark::DoNotOptimize(w->step());
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
void Add1512_BulletNaive(benchmark::State& state) { add1512Bare(state, false); }
void Add1512_BulletTuned(benchmark::State& state) { add1512Bare(state, true); }

void Step_Layer(benchmark::State& state) {
  LayerWorld w;
  w.makeGroup(0, kGroups * kRowsPerGroup).setActive(true);
  float z = 0;
  for (int i = 0; i < 5; ++i) w.step();
  for (auto _ : state) {
    z += kMoverSpeed * kDt;
    if (z > trackLength()) z = 0;
    w.moveMover(z);
    w.step();
  }
}

void stepBare(benchmark::State& state, bool tuned) {
  BareWorld w(tuned);
  w.addGroup(w.keep(w.makeGroup(0, kGroups * kRowsPerGroup)));
  float z = 0;
  for (int i = 0; i < 5; ++i) w.step();
  for (auto _ : state) {
    z += kMoverSpeed * kDt;
    if (z > trackLength()) z = 0;
    w.moveMover(z);
    benchmark::DoNotOptimize(w.step());
  }
}
void Step_BulletNaive(benchmark::State& state) { stepBare(state, false); }
void Step_BulletTuned(benchmark::State& state) { stepBare(state, true); }

// Add189: the track plus one more group, added and (untimed) removed again each iteration.
void Add189_Layer(benchmark::State& state) {
  LayerWorld w;
  w.makeGroup(0, kGroups * kRowsPerGroup).setActive(true);
  qf::GameObject& extra = w.makeGroup(kGroups * kRowsPerGroup, kRowsPerGroup);
  for (int i = 0; i < 5; ++i) w.step();
  for (auto _ : state) {
    extra.setActive(true);
    w.step();
    state.PauseTiming();
    extra.setActive(false);
    for (int i = 0; i < 3; ++i) w.step();
    state.ResumeTiming();
  }
}

void add189Bare(benchmark::State& state, bool tuned) {
  BareWorld w(tuned);
  w.addGroup(w.keep(w.makeGroup(0, kGroups * kRowsPerGroup)));
  BareWorld::Group& extra = w.keep(w.makeGroup(kGroups * kRowsPerGroup, kRowsPerGroup));
  for (int i = 0; i < 5; ++i) w.step();
  for (auto _ : state) {
    w.addGroup(extra);
    benchmark::DoNotOptimize(w.step());
    state.PauseTiming();
    w.removeGroup(extra);
    for (int i = 0; i < 3; ++i) w.step();
    state.ResumeTiming();
  }
}
void Add189_BulletNaive(benchmark::State& state) { add189Bare(state, false); }
void Add189_BulletTuned(benchmark::State& state) { add189Bare(state, true); }

// Remove189: the first group goes (timed) and comes back (untimed) each iteration.
void Remove189_Layer(benchmark::State& state) {
  LayerWorld w;
  qf::GameObject& first = w.makeGroup(0, kRowsPerGroup);
  first.setActive(true);
  w.makeGroup(kRowsPerGroup, (kGroups - 1) * kRowsPerGroup).setActive(true);
  for (int i = 0; i < 5; ++i) w.step();
  for (auto _ : state) {
    first.setActive(false);
    w.step();
    state.PauseTiming();
    first.setActive(true);
    for (int i = 0; i < 3; ++i) w.step();
    state.ResumeTiming();
  }
}

void remove189Bare(benchmark::State& state, bool tuned) {
  BareWorld w(tuned);
  BareWorld::Group& first = w.keep(w.makeGroup(0, kRowsPerGroup));
  w.addGroup(first);
  w.addGroup(w.keep(w.makeGroup(kRowsPerGroup, (kGroups - 1) * kRowsPerGroup)));
  for (int i = 0; i < 5; ++i) w.step();
  for (auto _ : state) {
    w.removeGroup(first);
    benchmark::DoNotOptimize(w.step());
    state.PauseTiming();
    w.addGroup(first);
    for (int i = 0; i < 3; ++i) w.step();
    state.ResumeTiming();
  }
}
void Remove189_BulletNaive(benchmark::State& state) { remove189Bare(state, false); }
void Remove189_BulletTuned(benchmark::State& state) { remove189Bare(state, true); }

const char* const kCases[] = {"Add1512", "Step", "Add189", "Remove189"};

#define QF_PHYSICS_CASE(name)                                                                      \
  BENCHMARK(name##_Layer)->Name(#name "/Layer")->Unit(benchmark::kMicrosecond)->UseRealTime();     \
  BENCHMARK(name##_BulletNaive)->Name(#name "/BulletNaive")->Unit(benchmark::kMicrosecond)->UseRealTime(); \
  BENCHMARK(name##_BulletTuned)->Name(#name "/BulletTuned")->Unit(benchmark::kMicrosecond)->UseRealTime()

QF_PHYSICS_CASE(Add1512);
QF_PHYSICS_CASE(Step);
QF_PHYSICS_CASE(Add189);
QF_PHYSICS_CASE(Remove189);

// Console output as usual, and every run's time kept for the ratio table.
class RatioReporter : public qf::bench::BenchReporter {
 public:
  RatioReporter() : BenchReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Medians of the repetitions when there are several, else the single run.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if ((median || single) && !r.error_occurred) {
        std::string name = r.benchmark_name();
        if (const auto cut = name.find("/real_time"); cut != std::string::npos) name.erase(cut);
        microseconds[name] = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                           benchmark::GetTimeUnitMultiplier(r.time_unit);
      }
    }
    BenchReporter::ReportRuns(runs);
  }
  std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
  // The machine is shared: by default repeat every case 5 times, interleaved at random, and
  // compare medians. Flags given on the command line come later and win.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
  argc = static_cast<int>(args.size());
  argv = args.data();
  RatioReporter reporter;
  const int status = qf::bench::runBenchmarks(argc, argv, reporter);

  std::printf("\n%-10s %12s %12s %12s %14s %14s\n", "case", "layer us", "naive us", "tuned us", "layer/tuned", "naive/tuned");
  for (const char* c : kCases) {
    const std::string name = c;
    auto get = [&](const char* v) {
      auto it = reporter.microseconds.find(name + "/" + v);
      return it == reporter.microseconds.end() ? -1.0 : it->second;
    };
    const double layer = get("Layer"), naive = get("BulletNaive"), tuned = get("BulletTuned");
    if (layer < 0 || naive < 0 || tuned <= 0) continue;  // filtered out
    std::printf("%-10s %12.2f %12.2f %12.2f %13.2fx %13.2fx\n", c, layer, naive, tuned, layer / tuned, naive / tuned);
  }
  return status;
}
