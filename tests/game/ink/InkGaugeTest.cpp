// The ink gauge: the size level drawn from the ink, the fill image, the loss below zero and the
// GameManager's forwarders, through the frame loop.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/OperationCall.h"
#include "game/control/GameWorld.h"

namespace game_test {
namespace {

class InkGauge : public ::testing::Test {
 protected:
  void SetUp() override {
    g.load();
    g.step();  // level 29 from the starting ink
  }
  GameWorld g;
};

// Reads the size level in its update, which runs after every start() and before the gauge's
// first step.
struct LevelProbe : qf::Behaviour {
  int seen = 0;
  void update() override {
    if (seen == 0) seen = GameManager::instance->lvlPainter;
  }
};

TEST(InkGaugeStart, StartsAt50AndTheLevelSetBeforeTheFirstFrameIsOverwritten) {
  qf::Ref<LevelProbe> probe;
  GameWorld fresh({.afterManager = [&](qf::Scene& s) { probe = s.createObject("probe").addComponent<LevelProbe>(); }});
  fresh.load();
  EXPECT_EQ(fresh.ink().amount(), 50.0f);
  EXPECT_EQ(fresh.gm().lvlPainter, 1);
  fresh.step();
  EXPECT_EQ(probe->seen, 6);
  EXPECT_EQ(fresh.gm().lvlPainter, 29);
  EXPECT_FLOAT_EQ(fresh.o.inkImage->fillAmount(), 0.5f);
}

TEST(InkGaugeStart, OperationsAreReachableByNameForButtonsAndAnimationEvents) {
  GameWorld g;
  g.load();
  g.step();
  qf::GameObject& manager = *g.o.managerObject;
  EXPECT_EQ(qf::invokeOperation(manager, {.operation = "decEncre", .argument = "40"}), 1);
  EXPECT_EQ(g.ink().amount(), 10.0f);
  EXPECT_EQ(qf::invokeOperation(manager, {.operation = "incEncre", .argument = "2.5"}), 1);
  EXPECT_EQ(g.ink().amount(), 12.5f);
  const int score = g.gm().score;
  EXPECT_EQ(qf::invokeOperation(manager, {.operation = "changeEncre"}), 1);
  EXPECT_EQ(g.gm().score, score + 1);
  g.step(10);
  EXPECT_EQ(g.ink().amount(), 17.5f);
  EXPECT_EQ(qf::invokeOperation(manager, {.operation = "goStartInvulnerable"}), 1);
  EXPECT_TRUE(g.gm().isInvulnarable);
  EXPECT_EQ(qf::invokeOperation(manager, {.operation = "goBonusSpeed"}), 1);
  EXPECT_EQ(g.gm().bonusSpeed, 5.0f);
}

struct Band {
  float ink;
  int level;  // 0: unchanged from 29
  friend void PrintTo(const Band& b, std::ostream* os) { *os << "ink " << b.ink << " -> level " << b.level; }
};

// "ink_99_1" for 99.1: readable test names.
std::string bandName(const ::testing::TestParamInfo<Band>& info) {
  const long tenths = std::lround(info.param.ink * 10.0f);
  return "ink_" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10);
}

class InkBands : public InkGauge, public ::testing::WithParamInterface<Band> {};

TEST_P(InkBands, MapsTheInkToItsSizeLevel) {
  const Band b = GetParam();
  g.setInk(b.ink);
  g.step();
  EXPECT_EQ(g.gm().lvlPainter, b.level == 0 ? 29 : b.level) << "ink " << b.ink;
  EXPECT_FALSE(GameManager::gameOver);
}

// Lower band edges belong to the band; a decimal threshold stored as a float just below it
// falls into the next band down (99.1, 49.6).
INSTANTIATE_TEST_SUITE_P(Table, InkBands,
                         ::testing::Values(Band{103.2f, 103}, Band{100.5f, 100}, Band{100.0f, 85}, Band{99.5f, 84},
                                           Band{99.1f, 83}, Band{90.0f, 73}, Band{75.0f, 57}, Band{50.0f, 29},
                                           Band{49.6f, 28}, Band{25.0f, 1}, Band{11.0f, -14}, Band{10.0f, 0},
                                           Band{0.0f, 0}),
                         bandName);

TEST_F(InkGauge, AnyNegativeInkEndsTheLevelAtTheNextStep) {
  g.setInk(-0.01f);
  EXPECT_FALSE(GameManager::gameOver);
  g.step();
  EXPECT_TRUE(GameManager::gameOver);
  EXPECT_EQ(g.gm().lvlPainter, 29);
  EXPECT_EQ(g.o.inkImage->fillAmount(), 0.0f);
  // The gauge keeps stepping; the flag is never cleared by it.
  g.setInk(60.0f);
  g.step();
  EXPECT_TRUE(GameManager::gameOver);
}

TEST_F(InkGauge, AShrinkGateToTenKeepsTheLevelAndTheFillShowsAtMostFull) {
  g.gm().decEncre(40.0f);
  g.step();
  EXPECT_EQ(g.ink().amount(), 10.0f);
  EXPECT_EQ(g.gm().lvlPainter, 29);
  EXPECT_FLOAT_EQ(g.o.inkImage->fillAmount(), 0.1f);
  g.setInk(150.0f);
  g.step();
  EXPECT_EQ(g.o.inkImage->fillAmount(), 1.0f);
  EXPECT_EQ(g.gm().lvlPainter, 150);
}

TEST_F(InkGauge, LevelChangesRescaleOnceAndOnlyGrowthScores) {
  const int score = g.gm().score;
  g.gm().incEncre(3.0f);  // 53 -> level 32: a jump of three levels is one growth
  g.step();
  EXPECT_EQ(g.gm().lvlPainter, 32);
  EXPECT_EQ(g.gm().score, score + 1);
  EXPECT_FLOAT_EQ(g.o.painter->transform().localScale().y, 0.43f + 0.005f * 31);
  g.step();
  EXPECT_EQ(g.gm().score, score + 1);  // equal levels call nothing
  g.gm().decEncre(20.0f);                // 33 -> level 10
  g.step();
  EXPECT_EQ(g.gm().lvlPainter, 10);
  EXPECT_EQ(g.gm().score, score + 1);
  EXPECT_FALSE(g.o.painterMesh->enabled());  // the shrink effect runs
}

TEST_F(InkGauge, ChangeEncreGrowsAtOnceThenFollowsTheRisingInk) {
  const int score = g.gm().score;
  g.gm().changeEncre();
  EXPECT_EQ(g.gm().lvlPainter, 30);
  EXPECT_EQ(g.gm().score, score + 1);
  EXPECT_FLOAT_EQ(g.o.painter->transform().localScale().y, 0.43f + 0.005f * 29);

  // The ink rises over 0.1 s. In the next frame the gauge steps before the tween moves, reads
  // 50 and puts the level back to 29 without a rescale (29 is what it applied last): the painter
  // keeps the level-30 size.
  g.step();
  EXPECT_GT(g.ink().amount(), 50.0f);
  EXPECT_LT(g.ink().amount(), 55.0f);
  EXPECT_EQ(g.gm().lvlPainter, 29);
  EXPECT_EQ(g.gm().score, score + 1);
  EXPECT_FLOAT_EQ(g.o.painter->transform().localScale().y, 0.43f + 0.005f * 29);
  g.step(10);
  EXPECT_EQ(g.ink().amount(), 55.0f);
  EXPECT_EQ(g.gm().lvlPainter, 35);
  EXPECT_GT(g.gm().score, score + 1);
  EXPECT_FLOAT_EQ(g.o.painter->transform().localScale().y, 0.43f + 0.005f * 34);
}

TEST_F(InkGauge, ARisingInkStopsWritingWhenTheGaugeAloneIsDestroyed) {
  // The tween belongs to the gauge's object, which stays; the gauge's ink model goes with the
  // component. (An address-sanitizer build reports the write into freed memory this guards.)
  g.gm().incEncre(3.0f);
  g.gm().changeEncre();
  g.o.gauge->scene().destroy(*g.o.gauge);
  g.step(12);
  EXPECT_FALSE(g.o.gauge);
  EXPECT_FALSE(GameManager::gameOver);
}

TEST_F(InkGauge, ForwardersChangeTheInkAtOnce) {
  g.gm().decEncre(1.1f);
  EXPECT_FLOAT_EQ(g.ink().amount(), 48.9f);
  g.gm().incEncre(4.0f);
  EXPECT_FLOAT_EQ(g.ink().amount(), 52.9f);
  EXPECT_FLOAT_EQ(g.ink().GetEncreNormalized(), 0.529f);
}

}  // namespace
}  // namespace game_test
