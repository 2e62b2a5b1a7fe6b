// The sound layer on SDL's dummy output (a real mixer that plays into nothing, so no audio
// device is opened): what plays, what the minimum interval and muting drop, and silence when
// the device was never opened.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/audio/AudioModule.h"
#include "support/TestWorld.h"
#include "support/WebLimits.h"

namespace {

const std::filesystem::path kSounds = std::filesystem::path(QF_SOURCE_ASSETS_DIR) / "sounds";

TEST(Audio, NeverOpenedPlaysNothing) {
  qf::test::TestWorld world;
  auto& audio = world.engine.addModule<qf::AudioModule>(qf::AudioDesc{.soundsDir = kSounds});
  EXPECT_FALSE(audio.isOpen());
  EXPECT_FALSE(audio.play("tap"));
  EXPECT_FALSE(qf::AudioModule::play(world.engine, "tap"));
  qf::test::TestWorld bare;  // no module at all
  EXPECT_FALSE(qf::AudioModule::play(bare.engine, "tap"));
}

TEST(Audio, IntervalsAndMutingDropPlays) {
  QF_SKIP_ON_WEB("SDL's dummy audio output plays on a thread");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  qf::test::TestWorld world;
  auto& audio = world.engine.addModule<qf::AudioModule>(qf::AudioDesc{.soundsDir = kSounds});
  const qf::Status opened = audio.open();
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_GE(audio.soundCount(), 14u);  // every effect and the music
  world.step();

  EXPECT_TRUE(audio.play("tap"));
  EXPECT_TRUE(audio.play("tap"));  // no interval set: every play sounds
  EXPECT_FALSE(audio.play("no-such-sound"));

  audio.setMinInterval("count", 0.1f);
  EXPECT_TRUE(audio.play("count"));
  EXPECT_FALSE(audio.play("count"));  // same frame
  world.step(3, 0.02f);              // 0.06 s later
  EXPECT_FALSE(audio.play("count"));
  world.step(3, 0.02f);              // 0.12 s after the first
  EXPECT_TRUE(audio.play("count"));

  // More effects at once than channels: the oldest makes room, nothing fails.
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(audio.play("diamond"));

  audio.playMusic("music");
  audio.setMuted(true);
  EXPECT_FALSE(audio.play("tap"));
  audio.setMuted(false);
  EXPECT_TRUE(audio.play("tap"));
}

TEST(Audio, ReadsOnlyRegularFilesOfABoundedSize) {
  QF_SKIP_ON_WEB("SDL's dummy audio output plays on a thread");
  // Beside one good sound: a pipe nobody writes to (opening it would wait for ever), a link to an
  // endless device and a file larger than the bound. Opening must come back with the good one.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qf-audio-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kSounds / "tap.wav", dir / "tap.wav");
  fs::copy_file(kSounds / "music.wav", dir / "huge.wav");
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "endless.wav");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    qf::test::TestWorld world;
    auto& audio = world.engine.addModule<qf::AudioModule>(
        qf::AudioDesc{.soundsDir = dir, .maxFileBytes = fs::file_size(dir / "tap.wav")});
    const qf::Status opened = audio.open();
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(audio.soundCount(), 1u);
    EXPECT_TRUE(audio.play("tap"));
    EXPECT_FALSE(audio.play("huge"));
  }
  fs::remove_all(dir);
}

}  // namespace
