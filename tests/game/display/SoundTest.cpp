// The game's sound on SDL's dummy output (a mixer that plays into nothing; no device): a row of
// painted tiles is a ripple, not a chord, and the mute switch is remembered in the store.
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <gtest/gtest.h>

#include "engine/audio/AudioModule.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/Register.h"
#include "game/common/SettingsKeys.h"
#include "game/common/Sounds.h"
#include "game/display/SoundToggle.h"
#include "support/TestWorld.h"
#include "support/WebLimits.h"

namespace {

const std::filesystem::path kSounds = std::filesystem::path(QF_SOURCE_ASSETS_DIR) / "sounds";

class GameSound : public ::testing::Test {
 protected:
  void SetUp() override {
    QF_SKIP_ON_WEB("SDL's dummy audio output plays on a thread");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    registerGameTypes();
    store = &world.engine.addModule<qf::SettingsStore>(qf::SettingsStore::inMemory());
    audio = &world.engine.addModule<qf::AudioModule>(qf::AudioDesc{.soundsDir = kSounds});
    const qf::Status s = audio->open();
    ASSERT_TRUE(s.ok()) << s.error();
    Sounds::setUp(world.engine);
  }
  qf::test::TestWorld world;
  qf::SettingsStore* store = nullptr;
  qf::AudioModule* audio = nullptr;
};

TEST_F(GameSound, ARowOfPaintedTilesRipplesInsteadOfSoundingAtOnce) {
  world.load([](qf::Scene&) {});
  world.step(1, 0.02f);
  int sounded = 0;
  for (int tile = 0; tile < 9; ++tile) sounded += Sounds::playPaint(world.engine);  // one physics step
  EXPECT_EQ(sounded, 1);
  world.step(1, 0.02f);  // 20 ms later: still within the 45 ms
  EXPECT_FALSE(Sounds::playPaint(world.engine));
  world.step(2, 0.02f);  // 60 ms after the first note
  EXPECT_TRUE(Sounds::playPaint(world.engine));
}

TEST_F(GameSound, TheMuteSwitchIsRememberedAcrossSessions) {
  SoundToggle* toggle = nullptr;
  world.load([&](qf::Scene& s) { toggle = &s.createObject("Sound").addComponent<SoundToggle>(); });
  world.step();
  EXPECT_FALSE(toggle->muted());
  EXPECT_TRUE(audio->play("tap"));
  toggle->toggle();
  EXPECT_TRUE(audio->muted());
  EXPECT_FALSE(audio->play("tap"));
  EXPECT_EQ(store->getInt(SettingsKeys::soundMuted.key, -1), 1);
  // The next session (a reload) starts muted.
  audio->setMuted(false);
  world.load([&](qf::Scene& s) { toggle = &s.createObject("Sound").addComponent<SoundToggle>(); }, "Again");
  world.step();
  EXPECT_TRUE(toggle->muted());
  EXPECT_TRUE(audio->muted());
  toggle->toggle();
  EXPECT_EQ(store->getInt(SettingsKeys::soundMuted.key, -1), 0);
  world.step(3);  // past the taps' minimum interval
  EXPECT_TRUE(audio->play("tap"));
}

// The stored choice holds before the first sound: the music starts silent for a player who
// muted the game last time, before any scene (and its switch) is there.
TEST_F(GameSound, AStoredMuteHoldsFromTheFirstSound) {
  store->setInt(SettingsKeys::soundMuted.key, 1);
  audio->setMuted(false);
  Sounds::setUp(world.engine);
  EXPECT_TRUE(audio->muted());
  EXPECT_FALSE(audio->play("tap"));
}

// The HUD's switch and the pause panel's show the same state, whichever is pressed, and they
// answer while the game is paused.
TEST_F(GameSound, TwoSwitchesStayInStepEvenWhilePaused) {
  SoundToggle *hud = nullptr, *panel = nullptr;
  qf::Text *hudLabel = nullptr, *panelLabel = nullptr;
  world.load([&](qf::Scene& s) {
    for (auto [toggle, label] : {std::pair{&hud, &hudLabel}, std::pair{&panel, &panelLabel}}) {
      qf::GameObject& o = s.createObject("Sound");
      *label = &o.addComponent<qf::Text>();
      *toggle = &o.addComponent<SoundToggle>();
      (*toggle)->label = qf::Ref<qf::Text>(*label);
    }
  });
  world.step();
  world.engine.setPaused(true);
  world.step();
  panel->toggle();
  world.step();
  EXPECT_TRUE(audio->muted());
  EXPECT_EQ(hudLabel->text(), hud->offText);
  EXPECT_EQ(panelLabel->text(), panel->offText);
  hud->toggle();
  world.step();
  EXPECT_EQ(panelLabel->text(), panel->onText);
}

}  // namespace
