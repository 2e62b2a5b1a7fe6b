// The two prototypes: the companion that follows a target, and the tap-charged power meter.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/services/ConsoleLog.h"
#include "engine/services/Random.h"
#include "game/generation/LevelWorld.h"
#include "game/prototypes/CombatSystem.h"
#include "game/prototypes/Dog.h"
#include "game/prototypes/PowerMeter.h"
#include "support/LineSink.h"

namespace {

using qf::test::LevelWorld;

constexpr float kDt = 1.0f / 60.0f;

// ---- the companion -------------------------------------------------------------------------

struct SpeedCase {
  float distance, speed;
};

TEST(DogRules, SpeedRisesWithDistanceThenCaps) {
  const SpeedCase cases[] = {
      {0.0f, 0.0f}, {1.999f, 0.0f},       // stopped within 2 units
      {2.0f, 3.5f}, {6.0f, 9.5f},         // 1.5 d + 0.5
      {9.999f, 15.4985f}, {10.0f, 15.0f}, // drops by about 0.5 at 10
      {400.0f, 15.0f},
  };
  for (const SpeedCase& c : cases) EXPECT_NEAR(Dog::speedAt(c.distance), c.speed, 1e-3f) << "d = " << c.distance;
}

TEST(DogRules, SideOffsetKeepsToTheInnerSideNearTheEdges) {
  struct Case {
    float x, drawn, offset;
  };
  const Case cases[] = {{-6.01f, -4.0f, 3.0f}, {-6.0f, -4.0f, 3.0f}, {-5.99f, -4.0f, -4.0f},
                        {0.0f, 5.0f, 5.0f},    {6.0f, 5.0f, 5.0f},   {6.01f, 5.0f, -3.0f}};
  for (const Case& c : cases) EXPECT_EQ(Dog::sideOffset(c.x, c.drawn), c.offset) << "x = " << c.x;
  EXPECT_FLOAT_EQ(Dog::Remap(5.0f, 0.0f, 10.0f, 0.0f, 15.0f), 7.5f);
  EXPECT_FLOAT_EQ(Dog::Remap(20.0f, 0.0f, 10.0f, 0.0f, 15.0f), 30.0f);  // not clamped
}

class DogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.loadScene([&](qf::Scene& s) {
      target = &s.createObject("Runner");
      qf::GameObject& body = s.createObject("Dog");
      animator = &body.addComponent<qf::Animator>();
      dog = &body.addComponent<Dog>();
      dog->Player = target;
      dog->animator = animator;
    });
  }
  qf::Transform& self() { return dog->transform(); }

  LevelWorld world{1};
  qf::GameObject* target = nullptr;
  Dog* dog = nullptr;
  qf::Animator* animator = nullptr;
};

TEST_F(DogTest, TurnsAtMost300DegreesASecondAndCurvesWhileTurning) {
  target->transform().setPosition({0.0f, 0.0f, -40.0f});  // goal straight behind the companion
  world.step();
  EXPECT_NEAR(glm::degrees(glm::angle(self().rotation())), 300.0f * kDt, 0.01f);
  const glm::vec3 start = self().position();
  world.step(20);
  const glm::vec3 moved = self().position() - start;
  EXPECT_GT(std::abs(moved.x), 0.1f);  // walked along its turning facing, not straight back
  world.step(120);
  EXPECT_LT(self().position().z, start.z - 10.0f);  // turned round and came after the target
}

TEST_F(DogTest, CatchesUpWithARunnerSettlesBehindAndStopsWhenItStops) {
  qf::Random::initState(7);
  target->transform().setPosition({0.0f, 0.0f, 30.0f});
  auto distance = [&] {
    const glm::vec3 p = target->transform().position();
    const glm::vec3 goal{p.x + Dog::sideOffset(p.x, dog->drawnOffset()), p.y, p.z + 1.0f};
    return glm::length(self().position() - goal);
  };
  // The runner does 13 units a second; the companion closes in at up to 15 and settles where
  // 1.5 d + 0.5 = 13, some 8.3 units from its goal.
  for (int frame = 0; frame < 60 * 40; ++frame) {
    target->transform().translate({0.0f, 0.0f, 13.0f * kDt}, qf::Space::World);
    world.step();
  }
  EXPECT_NEAR(distance(), 25.0f / 3.0f, 0.5f);
  EXPECT_FALSE(animator->getBool("isGameOver"));
  // The runner stops: the companion comes within 2 units and its flag is set, for good.
  world.step(60 * 2);
  EXPECT_LT(distance(), 2.0f);
  EXPECT_TRUE(animator->getBool("isGameOver"));
  target->transform().setPosition({0.0f, 0.0f, 5000.0f});
  world.step(5);
  EXPECT_TRUE(animator->getBool("isGameOver"));
}

TEST_F(DogTest, SideOffsetIsRedrawnEveryThreeSecondsFromMinusSixToFive) {
  qf::Random::initState(11);
  std::set<float> seen;
  float last = dog->drawnOffset();
  constexpr float dt = 0.25f;  // exact in binary: 12 frames are exactly 3 s
  for (int frame = 1; frame <= 12 * 300; ++frame) {
    world.step(1, dt);
    const float now = dog->drawnOffset();
    if (now != last) {
      EXPECT_EQ(frame % 12, 0) << "a draw at frame " << frame;
    }
    if (frame % 12 == 0) seen.insert(now);
    last = now;
  }
  EXPECT_EQ(seen.size(), 12u);  // every whole number from -6 to 5
  EXPECT_EQ(*seen.begin(), -6.0f);
  EXPECT_EQ(*seen.rbegin(), 5.0f);
}

// ---- the power meter ------------------------------------------------------------------------

using qf::test::LineSink;

class MeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::ConsoleLog::setSink(sink);
    world.loadScene([&](qf::Scene& s) {
      qf::GameObject& o = s.createObject("Fighter");
      meter = &o.addComponent<PowerMeter>();
      combat = &o.addComponent<CombatSystem>();
      combat->powerMeter = meter;
    });
  }
  void TearDown() override { qf::ConsoleLog::setSink(nullptr); }
  void tap() {
    world.input->queue({.action = qf::InputAction::Press, .position = {100.0f, 100.0f}});
    world.input->queue({.action = qf::InputAction::Release, .position = {100.0f, 100.0f}});
    world.step();
  }
  void waitSeconds(float seconds) { world.step(static_cast<int>(std::lround(seconds / kDt))); }
  std::size_t count(const std::string& line) const { return static_cast<std::size_t>(std::count(sink->lines.begin(), sink->lines.end(), line)); }

  std::shared_ptr<LineSink> sink = std::make_shared<LineSink>();
  LevelWorld world{1, true};
  PowerMeter* meter = nullptr;
  CombatSystem* combat = nullptr;
};

TEST_F(MeterTest, FiveTapsFillItAndTheSixthIsTheSpecialMove) {
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FALSE(meter->canCastSpecialMove) << "before tap " << i;
    tap();
    EXPECT_FLOAT_EQ(meter->currentPower, 20.0f * static_cast<float>(i));
  }
  EXPECT_TRUE(meter->canCastSpecialMove);
  tap();
  EXPECT_FALSE(meter->canCastSpecialMove);
  EXPECT_EQ(meter->currentPower, 0.0f);
  EXPECT_EQ(count("decrease"), 5u);  // each charging tap restarts the wait; the special move does not
  world.step();
  EXPECT_EQ(sink->lines.back(), "0");  // and every frame logs the charge
}

TEST_F(MeterTest, ATapAtNinetyCapsAtTheFullCharge) {
  meter->currentPower = 90.0f;
  combat->Attack();
  EXPECT_EQ(meter->currentPower, 100.0f);
  EXPECT_TRUE(meter->canCastSpecialMove);
}

TEST_F(MeterTest, AFullMeterWaitsFiveSecondsThenDrainsAtFiveASecond) {
  for (int i = 0; i < 5; ++i) combat->Attack();
  waitSeconds(4.9f);
  EXPECT_EQ(meter->currentPower, 100.0f);
  EXPECT_TRUE(meter->canCastSpecialMove);
  waitSeconds(0.2f);  // the wait has run out: the first drain step disarms the special move
  EXPECT_FALSE(meter->canCastSpecialMove);
  EXPECT_LT(meter->currentPower, 100.0f);
  waitSeconds(10.0f);
  EXPECT_NEAR(meter->currentPower, 100.0f - 5.0f * 10.1f, 0.5f);
  waitSeconds(11.0f);
  EXPECT_LE(meter->currentPower, 0.0f);
  EXPECT_GT(meter->currentPower, -5.0f * kDt - 1e-4f);  // it stops at the first step at or below 0
  // The next hit adds 20 to what is left.
  const float left = meter->currentPower;
  combat->Attack();
  EXPECT_FLOAT_EQ(meter->currentPower, left + 20.0f);
}

TEST_F(MeterTest, ATapDuringTheDrainRestartsTheWait) {
  combat->Attack();
  combat->Attack();  // 40
  waitSeconds(7.0f);  // about 2 s of drain
  const float drained = meter->currentPower;
  ASSERT_LT(drained, 35.0f);
  combat->Attack();
  EXPECT_FLOAT_EQ(meter->currentPower, drained + 20.0f);
  waitSeconds(4.9f);
  EXPECT_FLOAT_EQ(meter->currentPower, drained + 20.0f);  // no drain during the new wait
  waitSeconds(1.0f);
  EXPECT_LT(meter->currentPower, drained + 20.0f);
  EXPECT_EQ(count("decrease"), 3u);
}

}  // namespace
