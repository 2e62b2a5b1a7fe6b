// Routine timing: the first stretch runs at once, waits resume on the right frame, and routines
// end with their handle, their owner's destruction or deactivation, or the scene.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

struct Host : Behaviour {
  std::vector<std::uint64_t> marks;  // frame numbers at each step of the routine
  Routine waitThenMark(float seconds) {
    marks.push_back(engine().time().frameCount);
    co_await waitSeconds(seconds);
    marks.push_back(engine().time().frameCount);
  }
  Routine everyFrame(int n) {
    for (int i = 0; i < n; ++i) {
      marks.push_back(engine().time().frameCount);
      co_await nextFrame();
    }
  }
  Routine nested() {
    marks.push_back(1000);
    co_await everyFrame(2);
    marks.push_back(2000);
  }
  Routine instant() { co_return; }
  // Sub-routines three deep, each marking the frame it goes on in after the one below ended.
  Routine deep(int depth) {
    if (depth == 0) {
      co_await nextFrame();
      marks.push_back(engine().time().frameCount);
      co_return;
    }
    co_await deep(depth - 1);
    marks.push_back(engine().time().frameCount);
  }
  Routine manyInstant(int n) {
    for (int i = 0; i < n; ++i) co_await instant();
    marks.push_back(engine().time().frameCount);
  }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    w.load([&](Scene& s) { host = s.createObject("host").addComponent<Host>(); });
  }
  test::TestWorld w;
  Ref<Host> host;
};

TEST_F(Routines, FirstStretchRunsAtOnce) {
  host->startRoutine(host->waitThenMark(1.0f));
  EXPECT_EQ(host->marks, (std::vector<std::uint64_t>{0}));
}

TEST_F(Routines, HalfSecondWaitAtSixtyFpsResumesThirtyFramesLater) {
  w.step(10);  // frame 10
  // Started during frame 11's update, as a behaviour would.
  struct Starter : Behaviour {
    Ref<Host> h;
    bool done = false;
    void update() override {
      if (!done) h->startRoutine(h->waitThenMark(0.5f));
      done = true;
    }
  };
  Starter& st = w.scene().createObject("starter").addComponent<Starter>();
  st.h = host;
  w.step(1);  // frame 11: the starter starts (start + update)
  ASSERT_EQ(host->marks, (std::vector<std::uint64_t>{11}));
  w.step(29);  // frame 40: 29 frames = 0.483 s
  EXPECT_EQ(host->marks.size(), 1u);
  w.step(1);  // frame 41: 0.5 s after frame 11
  EXPECT_EQ(host->marks, (std::vector<std::uint64_t>{11, 41}));
}

TEST_F(Routines, WaitSecondsDependsOnGameTimeNotFrames) {
  host->startRoutine(host->waitThenMark(0.5f));
  w.step(15, 1.0f / 30.0f);
  EXPECT_EQ(host->marks.back(), 15u);
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
  host->startRoutine(host->everyFrame(3));
  w.step(5);
  EXPECT_EQ(host->marks, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
}

TEST_F(Routines, SubRoutinesRunInsideTheirCaller) {
  host->startRoutine(host->nested());
  w.step(3);
  EXPECT_EQ(host->marks, (std::vector<std::uint64_t>{1000, 0, 1, 2000}));
}

TEST_F(Routines, ACallerGoesOnInTheFrameItsSubRoutineEnds) {
  host->startRoutine(host->deep(3));
  w.step(2);
  EXPECT_EQ(host->marks, (std::vector<std::uint64_t>{1, 1, 1, 1}));
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
}

TEST_F(Routines, SubRoutinesThatNeverWaitTakeNoStackEach) {
  // Handing control back and forth between a caller and its sub-routines is plain resumes and
  // returns: a routine awaiting a great many sub-routines in a row must not grow the stack.
  host->startRoutine(host->manyInstant(200000));
  EXPECT_EQ(host->marks, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
}

TEST_F(Routines, StopByHandleEndsItAndStoppingTwiceIsHarmless) {
  RoutineHandle h = host->startRoutine(host->everyFrame(100));
  w.step(2);
  host->stopRoutine(h);
  w.step(3);
  EXPECT_EQ(host->marks.size(), 3u);
  host->stopRoutine(h);
  host->stopRoutine(RoutineHandle{});
  EXPECT_FALSE(w.engine.routines().isRunning(h));
}

TEST_F(Routines, OwnerDestroyedMidWaitEndsTheRoutine) {
  host->startRoutine(host->waitThenMark(0.1f));
  w.scene().destroy(host->gameObject());
  w.step(20);
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
}

TEST_F(Routines, OwnerDeactivatedMidWaitEndsTheRoutineForGood) {
  host->startRoutine(host->waitThenMark(0.1f));
  host->gameObject().setActive(false);
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
  host->gameObject().setActive(true);
  w.step(20);
  EXPECT_EQ(host->marks.size(), 1u);
}

TEST_F(Routines, StartingOnAnInactiveObjectDoesNothing) {
  host->gameObject().setActive(false);
  RoutineHandle h = host->startRoutine(host->everyFrame(3));
  EXPECT_FALSE(h);
  EXPECT_TRUE(host->marks.empty());
}

TEST_F(Routines, ARoutineMayStopItselfAndDestroyItsOwner) {
  struct SelfStopper : Behaviour {
    RoutineHandle self;
    int steps = 0;
    Routine run() {
      for (;;) {
        ++steps;
        co_await nextFrame();
        stopRoutine(self);
        scene().destroy(gameObject());
      }
    }
  };
  SelfStopper& s = w.scene().createObject("s").addComponent<SelfStopper>();
  s.self = s.startRoutine(s.run());
  w.step(3);
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
}

TEST_F(Routines, SceneReloadEndsEveryRoutine) {
  host->startRoutine(host->everyFrame(100));
  w.engine.scenes().load("TestScene");
  w.step(1);
  EXPECT_EQ(w.engine.routines().runningCount(), 0u);
}

}  // namespace
}  // namespace qf
