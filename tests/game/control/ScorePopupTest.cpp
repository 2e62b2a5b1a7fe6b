// Point labels, diamonds and the end-of-level popup with its stores, texts and counting tweens.
#include <gtest/gtest.h>

#include "game/common/SettingsKeys.h"
#include "game/control/GameWorld.h"

namespace game_test {
namespace {

class Popup : public ::testing::Test {
 protected:
  void SetUp() override {
    g.store->setInt(SettingsKeys::CurrentLevelIndex.key, 6);
    g.store->setInt(SettingsKeys::NbDiams.key, 40);
    g.load();
    g.step();  // first frame (score 1 from the growth)
  }
  void startPopup(float multi, int score) {
    g.gm().multi = multi;
    g.gm().multiStr = "x" + std::to_string(multi);
    g.gm().score = score;
    g.gm().startRoutine(g.gm().goScorePopup());
  }
  const std::string& newBestText() { return g.o.reward->newScoreOrScoreText->text(); }
  const std::string& diamsWonText() { return g.o.reward->currentScoreDiams->text(); }
  GameWorld g;
};

// The level's results are stored together at the popup's start (one transaction): a game killed
// at any later moment keeps the advanced level with its diamonds.
TEST_F(Popup, MultipliedScoreIsCutTowardZeroAndStoredTogether) {
  g.gm().addDiams();  // 41 in the level, not stored yet
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 40);
  startPopup(2.5f, 7);

  // At once: level advanced, best score kept, diamonds stored (41 + 17), event sent, panel
  // filled and shown.
  EXPECT_EQ(g.store->getInt(SettingsKeys::CurrentLevelIndex.key, -1), 7);
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 41 + 17);
  EXPECT_EQ(GameManager::currentLevelIndex, 6);
  EXPECT_TRUE(g.gm().isEndGameValide);
  EXPECT_EQ(g.store->getInt(SettingsKeys::BestScore.key, -1), 17);
  const auto events = g.analytics->events();
  ASSERT_EQ(events.back().status, qf::ProgressionStatus::Complete);
  EXPECT_EQ(events.back().progression, "lvl");
  EXPECT_EQ(events.back().level, "6");
  EXPECT_EQ(events.back().score, 7);
  EXPECT_EQ(newBestText(), "NEW HIGHSCORE !");
  EXPECT_EQ(g.o.reward->currentScore->text(), "7");
  EXPECT_EQ(diamsWonText(), "+7");
  EXPECT_EQ(g.o.multiText->text(), g.gm().multiStr);
  EXPECT_TRUE(g.o.panel->activeSelf());

  // 0.5 s later the "+" label counts up from 7 to 17 over 1 s.
  g.step(31);
  EXPECT_EQ(diamsWonText(), "+7");
  g.step(30);
  const int shown = std::stoi(diamsWonText().substr(1));
  EXPECT_GT(shown, 7);
  EXPECT_LT(shown, 17);
  EXPECT_FALSE(GameManager::levelCompleted);
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 41 + 17);

  // 1.5 s after the start: the level is completed; the store holds what it held.
  g.step(30);
  EXPECT_EQ(diamsWonText(), "+17");
  EXPECT_TRUE(GameManager::levelCompleted);
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 41 + 17);

  // The counter then counts up to the stored value.
  g.step(61);
  EXPECT_EQ(g.gm().diams, 58);
  EXPECT_EQ(g.o.diamsText->text(), "58");
}

TEST_F(Popup, AnEqualBestShowsScoreAndKeepsTheBest) {
  g.store->setInt(SettingsKeys::BestScore.key, 17);
  startPopup(2.5f, 7);
  EXPECT_EQ(newBestText(), "SCORE");
  EXPECT_EQ(g.store->getInt(SettingsKeys::BestScore.key, -1), 17);
}

TEST_F(Popup, ScoreZeroOnAFreshInstallStillAdvances) {
  startPopup(1.0f, 0);
  EXPECT_EQ(newBestText(), "SCORE");
  EXPECT_EQ(g.store->getInt(SettingsKeys::CurrentLevelIndex.key, -1), 7);
  EXPECT_FALSE(g.store->hasKey(SettingsKeys::BestScore.key));
}

TEST_F(Popup, MultiplierOneShowsThePlainScoreThroughout) {
  startPopup(1.0f, 37);
  for (int i = 0; i < 100; ++i) {
    g.step();
    ASSERT_EQ(diamsWonText(), "+37") << "frame " << i;
  }
  EXPECT_EQ(g.store->getInt(SettingsKeys::BestScore.key, -1), 37);
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 40 + 37);
}

TEST_F(Popup, SecondRunSkipsTheSavingButAddsDiamondsAgain) {
  startPopup(1.0f, 10);
  g.step(100);
  startPopup(1.0f, 10);
  EXPECT_EQ(newBestText(), "SCORE");
  EXPECT_EQ(g.store->getInt(SettingsKeys::CurrentLevelIndex.key, -1), 7);
  g.step(100);
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 40 + 10 + 10);
  int completes = 0;
  for (const auto& e : g.analytics->events()) completes += e.status == qf::ProgressionStatus::Complete;
  EXPECT_EQ(completes, 1);
}

// Without a tween system the counters land on their end values as soon as they start; the
// stored diamonds must still be the count from before the counting plus the multiplied score.
TEST(PopupWithoutTweens, StoresTheDiamondsWonOnce) {
  GameWorld g({.withTweenSystem = false});
  g.store->setInt(SettingsKeys::NbDiams.key, 40);
  g.load();
  g.step();
  g.gm().multi = 2.5f;
  g.gm().score = 7;
  g.gm().startRoutine(g.gm().goScorePopup());
  g.step(100);
  ASSERT_TRUE(GameManager::levelCompleted);
  EXPECT_EQ(g.o.reward->currentScoreDiams->text(), "+17");
  EXPECT_EQ(g.gm().diams, 57);
  EXPECT_EQ(g.o.diamsText->text(), "57");
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 57);
}

TEST_F(Popup, DiamondsShowAPinkPointAndAreLostWithTheLevel) {
  const std::size_t labels = g.labelCount();
  g.gm().addDiams();
  g.gm().addDiams();
  EXPECT_EQ(g.gm().diams, 42);
  EXPECT_EQ(g.o.diamsText->text(), "42");
  ASSERT_EQ(g.labelCount(), labels + 2);
  EXPECT_EQ(g.label(labels).color, qf::Color::fromBytes(255, 0, 175));
  EXPECT_EQ(g.o.canvasPanel->child(labels).transform().position().x, kPointLabelPlace.x + 30.0f);

  g.setInk(-5.0f);
  g.step(3);
  g.tapNextFrame();
  g.step();
  EXPECT_EQ(g.gm().diams, 40);
  EXPECT_EQ(g.store->getInt(SettingsKeys::NbDiams.key, -1), 40);
}

}  // namespace
}  // namespace game_test
