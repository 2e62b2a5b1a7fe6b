// Tweens as the game uses them: started from a behaviour's update(), advanced by the frame loop.
#include "engine/tween/TweenSystem.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/Behaviour.h"
#include "support/TestWorld.h"
#include "tests/engine/services/TempFolder.h"

namespace qf {
namespace {

// Runs `once` in its first update(), like a game behaviour reacting to something.
// It also records, in every lateUpdate() (after tweens ran), the position of `watched` while
// that object exists -- including the frame in which it is destroyed.
struct Starter : Behaviour {
  std::function<void(Starter&)> once;
  std::uint64_t startedFrame = 0;
  Ref<GameObject> watched;
  std::vector<glm::vec3> seen;
  void lateUpdate() override {
    if (GameObject* o = watched.get()) seen.push_back(o->transform().position());
  }
  void update() override {
    if (!once) return;
    startedFrame = engine().time().frameCount;
    auto f = std::move(once);
    once = nullptr;
    f(*this);
  }
};


struct Call {
  std::uint64_t frame;
  float value;
};

class Tweens : public ::testing::Test {
 protected:
  void SetUp() override {
    tweens = &w.engine.addModule<TweenSystem>();
    w.load([&](Scene& s) { starter = s.createObject("starter").addComponent<Starter>(); });
  }
  // Starts `f` from an update() in the next frame, and runs that frame.
  void startInUpdate(std::function<void(Starter&)> f) {
    starter->once = std::move(f);
    w.step();
  }
  std::uint64_t frame() const { return w.engine.time().frameCount; }

  test::TestWorld w;
  TweenSystem* tweens = nullptr;
  Ref<Starter> starter;
};

TEST_F(Tweens, ValueTweenCallsOncePerFrameAndEndsOnTheEndValueExactly) {
  // From 0.7 to 0.1: (to - from) + from is not 0.1 in float arithmetic, so a curve evaluated at
  // its end does not land on the end value by itself.
  for (Easing easing : {Easing::Default, Easing::OutBack, Easing::Linear}) {
    SCOPED_TRACE(static_cast<int>(easing));
    std::vector<Call> calls;
    int completions = 0;
    startInUpdate([&](Starter&) {
      tweens->value({.from = 0.7f, .to = 0.1f, .duration = 0.1f, .easing = easing,
                     .onValue = [&](float v) { calls.push_back({frame(), v}); },
                     .onComplete = [&] { ++completions; }});
    });
    const std::uint64_t started = frame();
    EXPECT_TRUE(calls.empty());  // nothing in the frame it was started
    w.step(10);
    // 0.1 s at 60 frames per second: six frames, one call each, the sixth on 0.1 exactly.
    ASSERT_EQ(calls.size(), 6u);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].frame, started + 1 + i);
    EXPECT_EQ(calls.back().value, 0.1f);
    EXPECT_NE(calls[4].value, 0.1f);
    EXPECT_NE(ease(easing, 1.0f, 0.7f, 0.1f), 0.1f);  // what the fault would have given
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens->activeCount(), 0u);
  }
}

TEST_F(Tweens, ValueTweenEndsInTheFrameAWaitOfTheSameLengthResumes) {
  struct Waiter : Behaviour {
    std::uint64_t resumed = 0;
    Routine wait(float s) {
      co_await waitSeconds(s);
      resumed = engine().time().frameCount;
    }
  };
  Ref<Waiter> waiter = w.scene().createObject("waiter").addComponent<Waiter>();
  std::uint64_t lastCall = 0;
  startInUpdate([&](Starter&) {
    waiter->startRoutine(waiter->wait(1.0f));
    tweens->value({.from = 0.0f, .to = 37.0f, .duration = 1.0f, .onValue = [&](float) { lastCall = frame(); }});
  });
  w.step(90);
  EXPECT_NE(waiter->resumed, 0u);
  EXPECT_EQ(lastCall, waiter->resumed);
}

TEST(Easing, CurvesHaveTheirShape) {
  EXPECT_FLOAT_EQ(ease(Easing::Default, 0.5f, 0.0f, 1.0f), 0.75f);  // out-quad
  EXPECT_FLOAT_EQ(ease(Easing::Linear, 0.25f, 10.0f, 20.0f), 12.5f);
  // Out-back with overshoot 1.70158: above the end half-way, by about 10 % at its peak.
  EXPECT_NEAR(ease(Easing::OutBack, 0.5f, 0.0f, 1.0f), 1.0877f, 1e-4f);
  float peak = 0.0f;
  for (int i = 0; i <= 1000; ++i) peak = std::max(peak, ease(Easing::OutBack, static_cast<float>(i) / 1000.0f, 0.0f, 1.0f));
  EXPECT_NEAR(peak, 1.1f, 0.002f);
  for (Easing e : {Easing::Default, Easing::OutBack, Easing::Linear}) {
    EXPECT_FLOAT_EQ(ease(e, 0.0f, -3.0f, 5.0f), -3.0f);
    EXPECT_FLOAT_EQ(ease(e, 1.0f, -3.0f, 5.0f), 5.0f);
  }
}

TEST_F(Tweens, ZeroDurationGivesTheEndValueInTheNextFrame) {
  std::vector<float> values;
  startInUpdate([&](Starter&) {
    tweens->value({.from = 50.0f, .to = 55.0f, .duration = 0.0f, .onValue = [&](float v) { values.push_back(v); }});
  });
  w.step(3);
  EXPECT_EQ(values, (std::vector<float>{55.0f}));
}

TEST_F(Tweens, MoveGoesInAStraightLineFromWhereTheObjectWasToThePoint) {
  Ref<GameObject> icon = w.scene().createObject("icon");
  icon->transform().setPosition({10.0f, 20.0f, 5.0f});
  starter->watched = icon;
  auto& probe = *starter;
  const glm::vec3 to{-140.0f, 130.0f, 0.0f};
  startInUpdate([&](Starter&) { tweens->move({.target = icon, .to = to, .duration = 0.5f, .easing = Easing::Linear}); });
  probe.seen.clear();
  w.step(40);
  ASSERT_GE(probe.seen.size(), 30u);
  EXPECT_EQ(probe.seen[29], to);  // 0.5 s: thirtieth frame, exactly on the point
  EXPECT_EQ(probe.seen.back(), to);
  // Linear: after 6 of 30 frames, a fifth of the way.
  const glm::vec3 expected = glm::vec3(10.0f, 20.0f, 5.0f) + (to - glm::vec3(10.0f, 20.0f, 5.0f)) * 0.2f;
  EXPECT_LT(glm::length(probe.seen[5] - expected), 1e-3f);
}

TEST_F(Tweens, DestroyedTargetStopsTheMoveAndIsNeverTouched) {
  Ref<GameObject> icon = w.scene().createObject("icon");
  starter->watched = icon;
  auto& probe = *starter;
  int completions = 0;
  startInUpdate([&](Starter&) {
    tweens->move({.target = icon, .to = {0.0f, 100.0f, 0.0f}, .duration = 1.0f, .onComplete = [&] { ++completions; }});
  });
  w.step(5);
  const glm::vec3 before = icon->transform().position();
  ASSERT_GT(before.y, 0.0f);
  // Destroyed during update(): the object lives until the end of the frame, but the tween that
  // runs after update() must not move it any more.
  const std::size_t seenBefore = probe.seen.size();
  startInUpdate([&](Starter& s) { s.scene().destroy(*icon); });
  ASSERT_EQ(probe.seen.size(), seenBefore + 1);  // still there in lateUpdate() of that frame
  EXPECT_EQ(probe.seen.back(), before);
  EXPECT_FALSE(icon.alive());
  w.step(120);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(Tweens, ValueTweenOfADestroyedOwnerNeverCallsBack) {
  Ref<GameObject> gauge = w.scene().createObject("gauge");
  int calls = 0;
  int completions = 0;
  startInUpdate([&](Starter&) {
    tweens->value({.from = 0.6f, .to = 0.7f, .duration = 0.5f, .onValue = [&](float) { ++calls; },
                   .onComplete = [&] { ++completions; }, .owner = gauge});
  });
  w.step(3);
  EXPECT_EQ(calls, 3);
  startInUpdate([&](Starter& s) { s.scene().destroy(*gauge); });
  w.step(60);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(completions, 0);
}

// The reward icon's flight: out to a scattered point with out-back, then linearly to the
// counter, then destroyed by the completion callback.
TEST_F(Tweens, SequencePlaysInTurnAndCompletesAfterItsLastStep) {
  Ref<GameObject> icon = w.scene().createObject("icon");
  starter->watched = icon;
  auto& probe = *starter;
  std::vector<std::string> events;
  const glm::vec3 scatter{60.0f, -40.0f, 0.0f};
  const glm::vec3 counter{300.0f, 800.0f, 0.0f};
  TweenHandle h;
  startInUpdate([&](Starter&) {
    TweenSequence seq;
    seq.append(MoveTweenDesc{.target = icon, .to = scatter, .duration = 0.3f, .easing = Easing::OutBack,
                             .onComplete = [&] { events.push_back("out " + std::to_string(frame())); }})
        .append(MoveTweenDesc{.target = icon, .to = counter, .duration = 0.25f, .easing = Easing::Linear,
                              .onComplete = [&] { events.push_back("in " + std::to_string(frame())); }})
        .onComplete([&] {
          events.push_back("done " + std::to_string(frame()));
          w.scene().destroy(*icon);
        });
    h = tweens->play(std::move(seq));
  });
  const std::uint64_t started = frame();
  probe.seen.clear();
  EXPECT_TRUE(tweens->isActive(h));
  w.step(60);
  // 0.3 s is 18 frames; 0.55 s in all is 33 frames.
  EXPECT_EQ(events, (std::vector<std::string>{"out " + std::to_string(started + 18), "in " + std::to_string(started + 33),
                                              "done " + std::to_string(started + 33)}));
  ASSERT_GE(probe.seen.size(), 33u);
  EXPECT_EQ(probe.seen[17], scatter);
  EXPECT_EQ(probe.seen[32], counter);
  // The out-back leg overshoots the scatter point before settling on it.
  bool overshot = false;
  for (int i = 0; i < 17; ++i) overshot = overshot || probe.seen[static_cast<std::size_t>(i)].x > scatter.x;
  EXPECT_TRUE(overshot);
  // The second leg starts from the scatter point: linear, 3 of 15 frames along.
  const glm::vec3 expected = scatter + (counter - scatter) * 0.2f;
  EXPECT_LT(glm::length(probe.seen[20] - expected), 1e-2f);
  EXPECT_FALSE(icon.alive());
  EXPECT_FALSE(tweens->isActive(h));
}

TEST_F(Tweens, SequenceWhoseObjectDiesMidwayNeverCompletes) {
  Ref<GameObject> icon = w.scene().createObject("icon");
  std::vector<std::string> events;
  startInUpdate([&](Starter&) {
    TweenSequence seq;
    seq.append(MoveTweenDesc{.target = icon, .to = {1.0f, 0.0f, 0.0f}, .duration = 0.1f,
                             .onComplete = [&] { events.push_back("first"); }})
        .append(MoveTweenDesc{.target = icon, .to = {2.0f, 0.0f, 0.0f}, .duration = 0.5f,
                              .onComplete = [&] { events.push_back("second"); }})
        .onComplete([&] { events.push_back("done"); });
    tweens->play(std::move(seq));
  });
  w.step(10);
  startInUpdate([&](Starter& s) { s.scene().destroy(*icon); });
  w.step(60);
  EXPECT_EQ(events, (std::vector<std::string>{"first"}));
  EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(Tweens, TweensRunInStartOrderAndCallbacksMayStartAndCancel) {
  std::vector<std::string> order;
  TweenHandle second;
  startInUpdate([&](Starter&) {
    tweens->value({.duration = 0.05f, .onValue = [&](float) { order.push_back("a" + std::to_string(frame())); },
                   .onComplete = [&] {
                     // Started from a callback: first runs in the next frame.
                     tweens->value({.duration = 0.0f, .onValue = [&](float) { order.push_back("c" + std::to_string(frame())); }});
                   }});
    second = tweens->value({.duration = 1.0f, .onValue = [&](float) {
      order.push_back("b" + std::to_string(frame()));
      tweens->cancel(second);  // stopping itself from its own callback
    }});
  });
  const std::uint64_t f = frame();
  w.step(6);
  auto at = [&](const char* tag, std::uint64_t n) { return tag + std::to_string(f + n); };
  EXPECT_EQ(order, (std::vector<std::string>{at("a", 1), at("b", 1), at("a", 2), at("a", 3), at("c", 4)}));
  EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(Tweens, FailingCallbackStopsOnlyItsOwnTween) {
  test::LogCapture log;
  int good = 0;
  startInUpdate([&](Starter&) {
    tweens->value({.duration = 0.5f, .onValue = [](float) { throw std::runtime_error("label gone"); }});
    tweens->value({.duration = 0.1f, .onValue = [&](float) { ++good; }});
  });
  w.step(10);
  EXPECT_EQ(good, 6);
  EXPECT_NE(log.text().find("label gone"), std::string::npos);
  EXPECT_EQ(log.lines(), 1);
  EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(Tweens, SceneReloadEndsEveryTweenWithoutCallbacks) {
  int calls = 0;
  startInUpdate([&](Starter&) {
    tweens->value({.from = 0.0f, .to = 1.0f, .duration = 1.0f, .onValue = [&](float) { ++calls; }});
  });
  w.step(2);
  EXPECT_EQ(calls, 2);
  w.load([](Scene& s) { s.createObject("fresh"); }, "Other");
  EXPECT_EQ(tweens->activeCount(), 0u);
  w.step(5);
  EXPECT_EQ(calls, 2);
}

TEST_F(Tweens, MoveOfADeadOrNullTargetStartsNothing) {
  EXPECT_FALSE(tweens->move({.target = {}, .to = {1.0f, 1.0f, 1.0f}}));
  Ref<GameObject> gone = w.scene().createObject("gone");
  w.scene().destroy(*gone);
  EXPECT_FALSE(tweens->move({.target = gone, .to = {1.0f, 1.0f, 1.0f}}));
  EXPECT_EQ(tweens->activeCount(), 0u);
}

}  // namespace
}  // namespace qf
