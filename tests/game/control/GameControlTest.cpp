// Level start, the progress to the finish line, the failure report and the restart on a tap,
// played through the frame loop at a fixed dt.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/common/SettingsKeys.h"
#include "game/control/GameWorld.h"
#include "support/CaseName.h"

namespace game_test {
namespace {

using qf::ProgressionStatus;

std::vector<qf::AnalyticsEvent> eventsWith(const qf::AnalyticsClient& a, ProgressionStatus status) {
  std::vector<qf::AnalyticsEvent> out;
  for (auto& e : a.events())
    if (e.status == status) out.push_back(e);
  return out;
}

TEST(GameControlStart, FreshInstallStartsLevelOneAndReportsIt) {
  GameWorld g;
  g.load();
  GameManager& gm = g.gm();
  EXPECT_EQ(GameManager::instance.get(), &gm);
  EXPECT_EQ(GameManager::currentLevelIndex, 1);
  EXPECT_EQ(gm.diams, 0);
  EXPECT_EQ(gm.powerStatBonus, 800.0f);
  EXPECT_EQ(gm.percentLevelup, 0.0f);
  EXPECT_EQ(g.physics->gravity(), glm::vec3(0.0f, -30.81f, 0.0f));

  const auto events = g.analytics->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, ProgressionStatus::Start);
  EXPECT_EQ(events[0].progression, "lvl");
  EXPECT_EQ(events[0].level, "1");
  EXPECT_FALSE(events[0].score.has_value());

  // The social client waits for the second start-up step, which also shows the diamonds.
  EXPECT_FALSE(g.social->initialized());
  g.step();
  EXPECT_TRUE(g.social->initialized());
  EXPECT_EQ(g.social->initialization().appId, "test-app-id");
  EXPECT_EQ(g.social->initialization().locale, "en_US");
  EXPECT_EQ(g.o.diamsText->text(), "0");
  EXPECT_EQ(g.o.levelText->text(), "1");
}

TEST(GameControlStart, StoredValuesAreReadAndClassFlagsReset) {
  GameWorld g;
  g.store->setInt(SettingsKeys::CurrentLevelIndex.key, 12);
  g.store->setInt(SettingsKeys::NbDiams.key, 345);
  g.store->setInt(SettingsKeys::PowerStatBonus.key, 1400);
  g.store->setFloat(SettingsKeys::PercentLevelup.key, 0.3f);
  GameManager::gameOver = true;
  GameManager::levelCompleted = true;
  GameManager::isGameEnd = true;
  g.load();
  EXPECT_EQ(GameManager::currentLevelIndex, 12);
  EXPECT_EQ(g.gm().diams, 345);
  EXPECT_EQ(g.gm().powerStatBonus, 1400.0f);
  EXPECT_EQ(g.gm().percentLevelup, 0.3f);
  EXPECT_FALSE(GameManager::gameOver);
  EXPECT_FALSE(GameManager::levelCompleted);
  EXPECT_FALSE(GameManager::isGameEnd);
  EXPECT_EQ(g.analytics->events().at(0).level, "12");
  g.step();
  EXPECT_EQ(g.o.diamsText->text(), "345");
  EXPECT_EQ(g.o.levelText->text(), "12");
}

TEST(GameControlStart, SecondManagerDoesNotReplaceTheLiveInstance) {
  GameWorld g;
  g.load();
  GameManager& second = g.w.scene().createObject("another").addComponent<GameManager>();
  EXPECT_EQ(GameManager::instance.get(), &g.gm());
  EXPECT_NE(&second, &g.gm());
}

// ---- progress ----------------------------------------------------------------------------

// With the finish line at z 1.3 the remaining distance is |roller z| - 2, so a roller at -102
// gives maxDistance 100 and percent = (100 - remaining) / 100 exactly.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override { g.load(); }
  float percentShown() { return g.o.slider->value(); }
  void at(float rollerZ) {
    g.setPainterZ(rollerZ);
    g.step();
  }
  GameWorld g;
};

TEST_F(Progress, FirstFrameFindsTheFinishAndHidesTheBonusGround) {
  EXPECT_TRUE(g.o.groundBonus->activeSelf());
  g.step();
  EXPECT_EQ(g.gm().maxDistance, 100.0f);
  EXPECT_EQ(g.gm().distance, 100.0f);
  EXPECT_EQ(percentShown(), 0.0f);
  EXPECT_FALSE(g.o.groundBonus->activeSelf());
  EXPECT_EQ(g.gm().groundBonus.get(), g.o.groundBonus.get());
}

TEST_F(Progress, SeventyPercentShowsTheBonusGroundAndNinetyEightStartsThrowMode) {
  at(-102.0f);
  at(-32.0001f);  // just short of 70 %
  EXPECT_LT(percentShown(), 0.7f);
  EXPECT_FALSE(g.o.groundBonus->activeSelf());
  at(-32.0f);  // remaining 30: exactly 0.7
  EXPECT_EQ(percentShown(), 0.7f);
  EXPECT_TRUE(g.o.groundBonus->activeSelf());
  EXPECT_FALSE(g.gm().isModeLancer);

  at(-4.0001f);  // just short of 98 %
  EXPECT_LT(percentShown(), 0.98f);
  EXPECT_FALSE(g.gm().isModeLancer);
  at(-4.0f);  // remaining 2: exactly 0.98, shown as a full bar
  EXPECT_TRUE(g.gm().isModeLancer);
  EXPECT_EQ(percentShown(), 1.0f);
}

TEST_F(Progress, NeverGoesBackWhenThePainterMovesBackOrPassesTheLine) {
  at(-102.0f);
  at(-52.0f);
  EXPECT_FLOAT_EQ(percentShown(), 0.5f);
  at(-80.0f);  // back
  EXPECT_FLOAT_EQ(percentShown(), 0.5f);
  EXPECT_EQ(g.gm().distance, 50.0f);
  at(60.0f);  // far beyond the line (z 1.3): the gap grows again
  EXPECT_FLOAT_EQ(percentShown(), 0.5f);
  EXPECT_FALSE(g.gm().isModeLancer);
}

TEST(ProgressEdges, WithoutAFinishLineTheBarWaitsButLabelsRefresh) {
  GameWorld g({.withArrive = false});
  g.load();
  g.step(3);
  g.gm().score = 9;
  g.step();
  EXPECT_EQ(g.o.slider->value(), 0.0f);
  EXPECT_EQ(g.gm().maxDistance, 1000.0f);
  EXPECT_EQ(g.o.scoreText->text(), "9");
  EXPECT_EQ(g.o.scoreTextTmp->text(), "9");
  EXPECT_EQ(g.o.levelText->text(), "1");
  // The finish line appears later (the generator places it): found from then on.
  qf::GameObject& finish = g.w.scene().createObject("Arrive");
  finish.setTag(std::string(Tags::Arrive));
  finish.transform().setPosition({0.0f, 0.0f, 1.3f});
  g.step();
  EXPECT_EQ(g.gm().maxDistance, 100.0f);
}

TEST(ProgressEdges, AFirstGapBeyond1002StartsAboveZero) {
  GameWorld g({.painterZ = -1202.0f});  // remaining 1200
  g.load();
  g.step();
  EXPECT_EQ(g.gm().maxDistance, 1200.0f);
  EXPECT_EQ(g.gm().distance, 1000.0f);
  EXPECT_FLOAT_EQ(g.o.slider->value(), 200.0f / 1200.0f);
}

TEST(ProgressEdges, MissingBonusGroundAtSeventyPercentDoesNothing) {
  GameWorld g({.withGroundBonus = false});
  g.load();
  g.step();
  g.setPainterZ(-20.0f);
  g.step();
  EXPECT_FALSE(g.gm().groundBonus);
  EXPECT_GE(g.o.slider->value(), 0.7f);
  // The step went on to the labels.
  g.gm().score = 4;
  g.step();
  EXPECT_EQ(g.o.scoreText->text(), "4");
}

// A finish line found less than 2 units ahead leaves no way to cover: the level counts as at
// its end (full bar, throw mode) instead of showing NaN or sticking at 0 for ever.
class FinishTooClose : public ::testing::TestWithParam<float> {};

TEST_P(FinishTooClose, CountsAsFullProgressWithoutNaN) {
  GameWorld g({.painterZ = GetParam()});
  g.load();
  g.step();
  EXPECT_LE(g.gm().maxDistance, 0.0f);
  EXPECT_TRUE(g.gm().isModeLancer);
  EXPECT_EQ(g.o.slider->value(), 1.0f);
  EXPECT_TRUE(g.o.groundBonus->activeSelf());
  g.setPainterZ(0.0f);
  g.step();
  EXPECT_EQ(g.o.slider->value(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(GapAtMost2, FinishTooClose, ::testing::Values(-2.0f, -1.0f, 0.0f),
                         qf::test::CaseName{});

// ---- loss, failure report, restart ----------------------------------------------------------

class LossAndRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    g.store->setInt(SettingsKeys::CurrentLevelIndex.key, 4);
    g.load();
    g.step();  // first frame: level 29, score 1
  }
  // Drains the ink below zero: the gauge sets gameOver during this frame's step, after the
  // manager's own step, so the manager sees the loss in the next frame.
  void loseThisFrame() {
    g.setInk(-1.0f);
    g.step();
    ASSERT_TRUE(GameManager::gameOver);
  }
  GameWorld g;
};

TEST_F(LossAndRestart, FailIsReportedOnceWithTheScore) {
  g.gm().score = 23;
  loseThisFrame();
  EXPECT_TRUE(eventsWith(*g.analytics, ProgressionStatus::Fail).empty());
  g.step(30);
  const auto fails = eventsWith(*g.analytics, ProgressionStatus::Fail);
  ASSERT_EQ(fails.size(), 1u);
  EXPECT_EQ(fails[0].progression, "lvl");
  EXPECT_EQ(fails[0].level, "4");
  EXPECT_EQ(fails[0].score, 23);
  // Nothing else of the step runs in game-over frames.
  g.gm().score = 99;
  g.step();
  EXPECT_NE(g.o.scoreText->text(), "99");
}

TEST_F(LossAndRestart, TapInTheFirstGameOverFrameReloadsWithoutReporting) {
  loseThisFrame();
  const int loads = g.w.engine.scenes().loadCount();
  g.tapNextFrame();
  g.step();
  EXPECT_EQ(g.w.engine.scenes().loadCount(), loads + 1);
  g.step(10);
  EXPECT_TRUE(eventsWith(*g.analytics, ProgressionStatus::Fail).empty());
  EXPECT_EQ(eventsWith(*g.analytics, ProgressionStatus::Start).size(), 2u);
}

TEST_F(LossAndRestart, TapAfterTheReportReloadsTheSameLevelWithFlagsReset) {
  const qf::ObjectId before = g.o.gm.objectId();
  loseThisFrame();
  const std::uint64_t tapFrame = g.frame() + 6;
  g.playTapsAt({tapFrame});
  g.step(5);
  EXPECT_TRUE(GameManager::gameOver);  // the loss waits for the tap
  g.step();
  ASSERT_EQ(g.frame(), tapFrame);
  ASSERT_NE(GameManager::instance.get(), nullptr);
  EXPECT_NE(GameManager::instance.objectId(), before);
  EXPECT_EQ(GameManager::instance.get(), g.o.gm.get());
  EXPECT_FALSE(GameManager::gameOver);
  EXPECT_EQ(GameManager::currentLevelIndex, 4);
  const auto starts = eventsWith(*g.analytics, ProgressionStatus::Start);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].level, "4");
  // The new level plays: first frame growth again.
  g.step();
  EXPECT_EQ(g.gm().score, 1);
}

TEST_F(LossAndRestart, TapWhileRunningDoesNothing) {
  const int loads = g.w.engine.scenes().loadCount();
  g.tapNextFrame();
  g.step(2);
  EXPECT_EQ(g.w.engine.scenes().loadCount(), loads);
}

TEST_F(LossAndRestart, TapAfterCompletionLoadsTheNextLevel) {
  g.gm().startRoutine(g.gm().goScorePopup());
  g.step(120);  // the popup needs 1.5 s to complete
  ASSERT_TRUE(GameManager::levelCompleted);
  EXPECT_EQ(GameManager::currentLevelIndex, 4);  // the class-level number waits for the reload
  g.tapNextFrame();
  g.step();
  EXPECT_FALSE(GameManager::levelCompleted);
  EXPECT_EQ(GameManager::currentLevelIndex, 5);
  EXPECT_EQ(eventsWith(*g.analytics, ProgressionStatus::Start).back().level, "5");
}

}  // namespace
}  // namespace game_test
