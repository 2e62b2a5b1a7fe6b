// Order of hooks within a frame, start timing, destruction and activation.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineModule.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

// Tests of what the engine runs in a frame, and in what order. Behaviours and a module append a
// word per hook through note(), and each test steps a small world by chosen frame times, then
// compares the collected words, or the engine's clock, with what is expected. The log is reached
// through this global pointer, which the fixture sets before a test body and clears after it.
// Tests clear the log between phases so that a comparison covers only the frames just stepped.
std::vector<std::string>* gLog = nullptr;
void note(std::string s) {
  if (gLog) gLog->push_back(std::move(s));
}

struct Logger : Behaviour {
  std::string id;
  void awake() override { note(id + ".awake"); }
  void start() override { note(id + ".start"); }
  void update() override { note(id + ".update"); }
  void lateUpdate() override { note(id + ".late"); }
  void onDestroy() override { note(id + ".destroy"); }
};

struct LogModule : EngineModule {
  void beginFrame(Engine&) override { note("input"); }
  void fixedStep(Engine&, float) override { note("fixed"); }
  void afterRoutines(Engine&) override { note("tweens"); }
  void afterLateUpdate(Engine&) override { note("render"); }
  void endFrame(Engine&) override { note("end"); }
};

class FrameLoop : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every log starts empty.
  void SetUp() override { gLog = &log; }
  // The log dies with the fixture, so the pointer must not outlive it; from here on note() drops
  // its words.
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
};

Logger& addLogger(GameObject& o, std::string id) {
  // Components get their settings before they wake, as a loader does.
  auto made = std::make_unique<Logger>();
  // The id has to be in place before attaching, since attaching to an active object can run
  // awake(), which already logs it.
  made->id = std::move(id);
  return static_cast<Logger&>(o.attachComponent(std::move(made)));
}

TEST_F(FrameLoop, HooksRunInTheDocumentedOrder) {
  test::TestWorld w;
  w.engine.addModule<LogModule>();
  w.load([&](Scene& s) {
    addLogger(s.createObject("a"), "a");
    addLogger(s.createObject("b"), "b");
  });
  // Loading alone wakes both objects; start waits for the first frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "b.awake"}));
  log.clear();
  // 0.02 s is exactly one fixed step. Both starts come before the first update, not paired with it
  // object by object.
  w.step(1, 0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"input", "fixed", "a.start", "b.start", "a.update", "b.update", "tweens",
                                           "a.late", "b.late", "render", "end"}));
  log.clear();
  w.step(1, 0.01f);  // not enough time for a fixed step
  EXPECT_EQ(log, (std::vector<std::string>{"input", "a.update", "b.update", "tweens", "a.late", "b.late", "render", "end"}));
}

struct PauseAware : Logger {
  // Set in the constructor, so the flag already holds when the component is attached.
  PauseAware() { setRunsWhilePaused(true); }
};

// A paused frame gathers input and draws; only what runs while paused updates, and whatever
// went live meanwhile starts. Pausing and resuming take effect from the next frame.
TEST_F(FrameLoop, APausedFrameStandsGameTimeStill) {
  test::TestWorld w;
  w.engine.addModule<LogModule>();
  int resumed = 0;
  Logger* game = nullptr;
  w.load([&](Scene& s) {
    game = &addLogger(s.createObject("game"), "game");
    auto menu = std::make_unique<PauseAware>();
    menu->id = "menu";
    s.createObject("menu").attachComponent(std::move(menu));
  });
  w.step(1, 0.02f);
  // The lambda captures nothing and takes the counter as a parameter: its closure is gone after
  // this statement, while the coroutine lives on and still needs the reference.
  game->startRoutine([](int& n) -> Routine {
    co_await waitSeconds(0.03f);
    ++n;
  }(resumed));
  w.engine.setPaused(true);
  EXPECT_FALSE(w.engine.paused()) << "not before the next frame";
  // A copy, so the later frames cannot change the values compared against.
  const Time before = w.engine.time();
  log.clear();
  // Five frames make 0.1 s, well over the routine's 0.03 s, so a wait that counted paused time
  // would have ended here.
  w.step(5, 0.02f);
  EXPECT_TRUE(w.engine.paused());
  EXPECT_EQ(w.engine.time().time, before.time);
  EXPECT_EQ(w.engine.time().fixedStepCount, before.fixedStepCount);
  EXPECT_EQ(w.engine.time().deltaTime, 0.0f);
  EXPECT_EQ(w.engine.time().frameCount, before.frameCount + 5);
  EXPECT_EQ(resumed, 0) << "routines wait";
  EXPECT_EQ(std::count(log.begin(), log.end(), "menu.update"), 5);
  EXPECT_EQ(std::count(log.begin(), log.end(), "game.update"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "render"), 5);
  EXPECT_EQ(std::count(log.begin(), log.end(), "tweens"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "game.late"), 0);

  w.engine.setPaused(false);
  log.clear();
  // Two frames add 0.04 s of game time, enough to finish the 0.03 s wait.
  w.step(2, 0.02f);
  EXPECT_FALSE(w.engine.paused());
  EXPECT_EQ(std::count(log.begin(), log.end(), "game.update"), 2);
  EXPECT_EQ(resumed, 1) << "the wait goes on where it stood";
}

TEST_F(FrameLoop, FixedStepsFollowElapsedTime) {
  test::TestWorld w;
  w.engine.addModule<LogModule>();
  w.load([](Scene&) {});
  // Each frame is shorter than a 0.02 s step, so leftover time must carry over to reach 1 / 0.02 =
  // 50 steps.
  w.step(60, 1.0f / 60.0f);  // one second of frames
  EXPECT_EQ(w.engine.time().fixedStepCount, 50u);
  // One long frame runs several steps: 0.1 / 0.02 = 5 more.
  w.step(1, 0.1f);
  EXPECT_EQ(w.engine.time().fixedStepCount, 55u);
}

struct Spawner : Behaviour {
  int updates = 0;
  void update() override {
    // The post-increment makes only the first update spawn.
    if (updates++ == 0) addLogger(scene().createObject("late"), "late");
  }
};

TEST_F(FrameLoop, ObjectsCreatedDuringAFrameWakeAtOnceAndStartNextFrame) {
  test::TestWorld w;
  w.load([](Scene& s) { s.createObject("spawner").addComponent<Spawner>(); });
  w.step();
  // Not even the late update of the same frame reaches the newcomer.
  EXPECT_EQ(log, (std::vector<std::string>{"late.awake"}));
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"late.start", "late.update", "late.late"}));
}

TEST_F(FrameLoop, InactiveObjectsWakeOnFirstActivationOnly) {
  test::TestWorld w;
  Ref<GameObject> sleeper;
  w.load([&](Scene& s) {
    GameObject& o = s.createObject("sleeper");
    // Switched off before the logger is attached, otherwise it would wake right there.
    o.setActive(false);
    addLogger(o, "s");
    sleeper = o;
  });
  w.step();
  EXPECT_TRUE(log.empty());
  sleeper->setActive(true);
  // setActive() itself runs awake, without a frame in between.
  EXPECT_EQ(log, (std::vector<std::string>{"s.awake"}));
  sleeper->setActive(false);
  sleeper->setActive(true);
  EXPECT_EQ(log.size(), 1u);  // awake runs once
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"s.awake", "s.start", "s.update", "s.late"}));
}

TEST_F(FrameLoop, ADisabledBehaviourGetsNoUpdatesButStillWakes) {
  test::TestWorld w;
  Ref<Logger> l;
  w.load([&](Scene& s) {
    auto made = std::make_unique<Logger>();
    made->id = "d";
    made->setEnabled(false);
    l = static_cast<Logger*>(&s.createObject("o").attachComponent(std::move(made)));
  });
  w.step();
  // start is held back along with the updates until the behaviour is enabled.
  EXPECT_EQ(log, (std::vector<std::string>{"d.awake"}));
  l->setEnabled(true);
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"d.awake", "d.start", "d.update", "d.late"}));
}

struct Destroyer : Behaviour {
  Ref<GameObject> victim;
  void update() override {
    if (victim) scene().destroy(*victim);
  }
};

TEST_F(FrameLoop, DestroyedObjectsGetNoFurtherHooksAndGoAtTheEndOfTheFrame) {
  test::TestWorld w;
  w.load([&](Scene& s) {
    GameObject& victim = s.createObject("victim");
    Destroyer& d = s.createObject("killer").addComponent<Destroyer>();
    d.victim = victim;
    addLogger(victim, "v");  // created after the killer's component: updates after it
    // Destroying the parent takes this child along, and the parent's onDestroy comes first.
    addLogger(s.createObject("child", &victim), "vc");
  });
  log.clear();
  w.step();
  // The victim's behaviours start (start runs before any update) but never update.
  EXPECT_EQ(log, (std::vector<std::string>{"v.start", "vc.start", "v.destroy", "vc.destroy"}));
  EXPECT_EQ(w.scene().find("victim"), nullptr);
  // Of the three objects only the killer is left.
  EXPECT_EQ(w.scene().objectCount(), 1u);
}

TEST_F(FrameLoop, AnExceptionInAHookIsContained) {
  struct Thrower : Behaviour {
    void update() override { throw std::runtime_error("boom"); }
  };
  test::TestWorld w;
  w.load([&](Scene& s) {
    // Created first, so its throw comes before the other object's update in both frames; a count
    // of two shows that neither the rest of the pass nor the next frame is lost.
    s.createObject("t").addComponent<Thrower>();
    addLogger(s.createObject("after"), "after");
  });
  log.clear();
  w.step(2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "after.update"), 2);
}

}  // namespace
}  // namespace qf
