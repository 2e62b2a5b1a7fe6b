// The program's window side as players and tools run it: screenshots, recording a windowed
// session and replaying it headless (under xvfb-run, which gives the window a display).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/services/SettingsStore.h"
#include "support/Png.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `args` and its progress in `dir`/data, and returns its exit status;
// standard error goes to `err`, standard output to `out`. Tests side by side must not share the
// per-user folder: one store takes one session, and a second is refused.
int run(const fs::path& dir, const std::string& args, std::string* err = nullptr, std::string* out = nullptr) {
  // One file per test process: ctest runs tests side by side.
  const std::string base = (fs::temp_directory_path() / ("qf-platform-run-" + std::to_string(getpid()))).string();
  // Windowed runs too: tests open no audio device.
  const std::string command = std::string(QUILLFEN_BINARY) + " --no-audio " +
                              (args.find("--data-dir") == std::string::npos ? "--data-dir " + (dir / "data").string() + " " : "") +
                              args + " >" + base + ".out 2>" + base + ".err";
  const int status = std::system(command.c_str());
  if (err) *err = read(base + ".err");
  if (out) *out = read(base + ".out");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PlatformRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id too: other builds on the machine may run the same test at the same time.
    dir = fs::temp_directory_path() / ("qf-platform-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PlatformRun, ScreenshotOfTheLastFrameNeedsAWindow) {
  std::string err;
  EXPECT_EQ(run(dir, "--headless --frames 5 --screenshot " + (dir / "a.png").string(), &err), 2);
  EXPECT_NE(err.find("--screenshot needs a window"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "a.png"));

  const fs::path shot = dir / "Recordings" / "deep" / "b.png";
  ASSERT_EQ(run(dir, "--frames 10 --screenshot " + shot.string(), &err), 0) << err;
  const std::string png = read(shot);
  ASSERT_GT(png.size(), 8u) << "folders are created and the PNG written";
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(PlatformRun, RecordedWindowedRunReplaysHeadlessToTheSameDump) {
  std::string err;
  const fs::path rec = dir / "session.json";
  ASSERT_EQ(run(dir, "--frames 40 --record " + rec.string() + " --dump-scene " + (dir / "window.json").string(), &err), 0) << err;
  ASSERT_TRUE(fs::exists(rec));
  for (const char* name : {"replay1.json", "replay2.json"}) {
    ASSERT_EQ(run(dir, "--headless --script " + rec.string() + " --dump-scene " + (dir / name).string(), &err), 0) << err;
  }
  const std::string windowed = read(dir / "window.json");
  ASSERT_FALSE(windowed.empty());
  EXPECT_TRUE(windowed == read(dir / "replay1.json")) << "a replay ends where the recorded session ended";
  EXPECT_TRUE(read(dir / "replay1.json") == read(dir / "replay2.json"));
}

TEST_F(PlatformRun, AStoredResolutionBeyondWhatTheGlRendersIsChosenAgain) {
  {
    auto store = qf::SettingsStore::open(dir / "data" / qf::SettingsStore::kFileName);
    ASSERT_TRUE(store);
    store.value().setInt("width", 16384);
    store.value().setInt("height", 35000);
  }
  std::string err;
  const fs::path shot = dir / "shot.png";
  ASSERT_EQ(run(dir, "--frames 3 --screen 1080x2340 --data-dir " + (dir / "data").string() + " --screenshot " + shot.string(), &err), 0)
      << err;
  EXPECT_NE(err.find("the stored 16384 x 35000 cannot be rendered here"), std::string::npos) << err;
  const qf::test::Picture picture = qf::test::loadPng(shot);
  EXPECT_EQ(picture.width, 864);
  EXPECT_EQ(picture.height, 1872);
  // The next start finds a size it can render.
  auto store = qf::SettingsStore::open(dir / "data" / qf::SettingsStore::kFileName);
  ASSERT_TRUE(store);
  EXPECT_EQ(store.value().getInt("width", 1), 864);
  EXPECT_EQ(store.value().getInt("height", 1), 1872);
}

TEST_F(PlatformRun, AScreenshotThatCannotBeWrittenFailsWithTheReason) {
  std::string err;
  EXPECT_EQ(run(dir, "--frames 3 --level 2 --screenshot /dev/full", &err), 2);
  EXPECT_NE(err.find("/dev/full: cannot write it: No space left on device"), std::string::npos) << err;
}

TEST_F(PlatformRun, SoundsThatAreNotSoundFilesAreLeftOut) {
  // The program finds the assets beside itself: a copy of it gets assets whose sounds folder
  // holds, in place of two sounds, a pipe nobody writes to (opening it would wait for ever) and
  // a link to an endless device.
  const fs::path bin = dir / "bin";
  fs::create_directories(bin / "assets" / "sounds");
  fs::copy_file(QUILLFEN_BINARY, bin / "quillfen");
  const fs::path assets = fs::path(QF_SOURCE_DIR) / "assets";
  for (const auto& entry : fs::directory_iterator(assets))
    if (entry.path().filename() != "sounds") fs::create_symlink(entry.path(), bin / "assets" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(assets / "sounds"))
    fs::create_symlink(entry.path(), bin / "assets" / "sounds" / entry.path().filename());
  fs::remove(bin / "assets" / "sounds" / "tap.wav");
  ASSERT_EQ(mkfifo((bin / "assets" / "sounds" / "tap.wav").c_str(), 0600), 0);
  fs::remove(bin / "assets" / "sounds" / "paint.wav");
  fs::create_symlink("/dev/zero", bin / "assets" / "sounds" / "paint.wav");

  // Sound on, into SDL's dummy output (no device is opened).
  const std::string command = "SDL_AUDIODRIVER=dummy " + (bin / "quillfen").string() + " --frames 5 --level 2 >/dev/null 2>" +
                              (dir / "err").string();
  const int status = std::system(command.c_str());
  const std::string err = read(dir / "err");
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_NE(err.find("sounds/tap.wav: not a regular file"), std::string::npos) << err;
  EXPECT_NE(err.find("sounds/paint.wav: not a regular file"), std::string::npos) << err;
}

TEST_F(PlatformRun, WindowedRunOfSetLengthEndsWithTheHeadlessOutcomeLine) {
  std::string err, windowed, replayed;
  const fs::path rec = dir / "session.json";
  ASSERT_EQ(run(dir, "--frames 30 --record " + rec.string(), &err, &windowed), 0) << err;
  ASSERT_EQ(run(dir, "--headless --script " + rec.string(), &err, &replayed), 0) << err;
  EXPECT_NE(windowed.find("\"frames\":30,"), std::string::npos) << windowed;
  EXPECT_NE(windowed.find("\"stored\":{\"CurrentLevelIndex\":1,"), std::string::npos) << windowed;
  EXPECT_EQ(windowed, replayed);
}

TEST_F(PlatformRun, FixedStepWindowedRunPlaysTheFramesOfAHeadlessRun) {
  // The bot plays through the input layer, so with every frame the same length the window's
  // session must end where the headless one does, whatever the window's drawing cost.
  std::string err;
  const std::string session = "--level 2 --autoplay --fps 30 --frames 90 --screen 540x1170 --dump-scene ";
  ASSERT_EQ(run(dir, "--fixed-step " + session + (dir / "window.json").string(), &err), 0) << err;
  ASSERT_EQ(run(dir, "--headless " + session + (dir / "headless.json").string(), &err), 0) << err;
  const std::string windowed = read(dir / "window.json");
  ASSERT_FALSE(windowed.empty());
  EXPECT_TRUE(windowed == read(dir / "headless.json")) << "the fixed-step window ran other frames than the headless run";
}

TEST_F(PlatformRun, BadScriptStopsBeforeRunning) {
  const fs::path bad = dir / "bad.json";
  std::ofstream(bad) << R"({"events": [{"frame": 3, "type": "tap"}]})";
  std::string err;
  EXPECT_EQ(run(dir, "--headless --script " + bad.string(), &err), 2);
  EXPECT_NE(err.find("/events/0/type"), std::string::npos) << err;
}

}  // namespace
