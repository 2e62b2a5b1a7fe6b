// Headless sessions as the program runs them: the outcome line, how long a run plays, where
// progress is kept (and where it is not), one session per store, and the analytics export of
// what a session recorded.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

std::string run(const std::string& args, int& status) { return qf::test::runProgram(QUILLFEN_BINARY, args, status); }

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("quillfen-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(HeadlessRun, PrintsOneOutcomeLineWithTheStoredValues) {
  int status = 0;
  const std::string out = run("--headless --frames 20 --data-dir " + dir.string(), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  const nlohmann::json j = nlohmann::json::parse(out);
  EXPECT_EQ(j["level"], 1);  // a fresh install starts at level 1
  EXPECT_EQ(j["result"], "playing");
  EXPECT_EQ(j["frames"], 20);
  EXPECT_GE(j["score"].get<int>(), 1);  // the painter stands on a tile from the first frame
  EXPECT_EQ(j["stored"]["PowerStatBonus"], 800);
  EXPECT_EQ(j["stored"]["NbDiams"], 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.db"));
}

TEST_F(HeadlessRun, SameInputsGiveTheSameOutcome) {
  int status = 0;
  const std::string a = run("--headless --frames 90 --level 5", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(a, run("--headless --frames 90 --level 5", status));
  EXPECT_NE(a.find("\"level\":5"), std::string::npos) << a;
}

TEST_F(HeadlessRun, LevelOptionLeavesSavedProgressAlone) {
  int status = 0;
  (void)run("--headless --frames 2 --data-dir " + dir.string(), status);
  ASSERT_EQ(status, 0);
  const auto before = std::filesystem::last_write_time(dir / "settings.db");
  const std::string out = run("--headless --frames 2 --level 9 --data-dir " + dir.string(), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(nlohmann::json::parse(out)["level"], 9);
  EXPECT_EQ(std::filesystem::last_write_time(dir / "settings.db"), before);
  // Nor was the level analytics recorded for the player.
  const std::string exported = run("--analytics-export --data-dir " + dir.string(), status);
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 1) << exported;
}

// A fresh home (no data folder yet), as a new player's machine or a CI runner has it: tools,
// headless runs and designers' scenes without --data-dir must leave it exactly as it was.
TEST_F(HeadlessRun, RunsWithoutADataFolderLeaveAFreshHomeUntouched) {
  const std::filesystem::path home = dir / "home";
  std::filesystem::create_directories(home);
  const std::string scenes = std::string(QF_SOURCE_ASSETS_DIR) + "/scenes/";
  const std::vector<std::string> runs = {
      "--headless --frames 30",
      "--headless --frames 200 --autoplay",
      "--map 1",
      "--map 1 --text",
      "--analytics-export",
      "--headless --frames 30 --scene " + scenes + "Editor.json",
      "--headless --frames 30 --scene " + scenes + "Prototypes.json",
  };
  for (const std::string& args : runs) {
    int status = 0;
    (void)qf::test::runCommand("env -u XDG_DATA_HOME HOME=" + home.string() + " " + QUILLFEN_BINARY + " " + args + " 2>/dev/null",
                               status);
    EXPECT_EQ(status, 0) << args;
    for (const auto& left : std::filesystem::recursive_directory_iterator(home)) ADD_FAILURE() << args << " left " << left.path();
  }
}

TEST_F(HeadlessRun, AnExportOfAMissingFolderCreatesNothing) {
  int status = 0;
  EXPECT_EQ(run("--analytics-export --data-dir " + dir.string(), status), "");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST_F(HeadlessRun, WithoutFramesItPlaysUntilTheLevelEnds) {
  int status = 0;
  // A weak bot at 20 frames a second ends the level soon (it loses it, as it happens).
  const nlohmann::json played = nlohmann::json::parse(run("--headless --autoplay --autoplay-skill 0 --fps 20 --level 2", status));
  ASSERT_EQ(status, 0);
  EXPECT_NE(played["result"], "playing");
  EXPECT_EQ(played["frames"], played["endFrame"]) << "it stops in the frame the level ends";
  // Nobody plays: the bound, 5 minutes of game time (300 frames of 1 s).
  const nlohmann::json idle = nlohmann::json::parse(run("--headless --fps 1 --level 2", status));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(idle["result"], "playing");
  EXPECT_EQ(idle["frames"], 300);
}

TEST_F(HeadlessRun, VersionIsPrintedAndNothingElseHappens) {
  int status = 0;
  const std::string out = run("--version", status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::regex_match(out, std::regex("quillfen [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << out;
}

TEST_F(HeadlessRun, AWindowWithoutADisplaySaysWhatToUseAndStops) {
  int status = 0;
  const std::string errors = qf::test::runCommand(
      std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + QUILLFEN_BINARY + " --frames 5 --no-audio 2>&1 >/dev/null",
      status);
  EXPECT_EQ(WEXITSTATUS(status), 2) << errors;
  EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
  EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
  EXPECT_NE(errors.find("xvfb-run"), std::string::npos) << errors;
}

TEST_F(HeadlessRun, AnalyticsExportShowsEachSessionsStartEvent) {
  int status = 0;
  for (int i = 0; i < 2; ++i) (void)run("--headless --frames 3 --data-dir " + dir.string(), status);
  const std::string out = run("--analytics-export --data-dir " + dir.string(), status);
  ASSERT_EQ(status, 0);
  std::size_t lines = 0;
  std::string sessions[2];
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    const nlohmann::json e = nlohmann::json::parse(out.substr(start, end - start));
    EXPECT_EQ(e["status"], "start");
    EXPECT_EQ(e["progression"], "lvl");
    EXPECT_EQ(e["level"], "1");
    if (lines < 2) sessions[lines] = e["session"];
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(sessions[0], sessions[1]);
}

}  // namespace

namespace {

// One store, one session: a second copy of the game on the same data folder does not start
// (it would lose one window's diamonds to the other's saves), says why, and leaves the store as
// it is; once the first copy has ended, killed or not, the game starts again.
TEST_F(HeadlessRun, ASecondSessionOnTheSameStoreDoesNotStart) {
  int status = 0;
  (void)run("--headless --frames 2 --data-dir " + dir.string(), status);
  ASSERT_EQ(status, 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const std::string dataDir = dir.string();
    execl(QUILLFEN_BINARY, QUILLFEN_BINARY, "--headless", "--frames", "100000000", "--data-dir", dataDir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first session holds the lock once its id is in the lock file.
  const std::filesystem::path lockFile = dir / "settings.db.lock";
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(lockFile);
    std::string pid;
    if (in >> pid && pid == std::to_string(first)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string err =
      qf::test::runProgramErrors(QUILLFEN_BINARY, "--headless --frames 2 --data-dir " + dir.string(), status);
  kill(first, SIGKILL);
  int firstStatus = 0;
  ASSERT_EQ(waitpid(first, &firstStatus, 0), first);
  ASSERT_TRUE(WIFSIGNALED(firstStatus)) << "the first session ended on its own";
  EXPECT_EQ(WEXITSTATUS(status), 2) << err;
  EXPECT_NE(err.find("in use by another session of the game (process " + std::to_string(first) + ")"), std::string::npos)
      << err;
  EXPECT_NE(err.find("already running"), std::string::npos) << err;

  const std::string out = run("--headless --frames 2 --data-dir " + dir.string(), status);
  EXPECT_EQ(status, 0) << "a killed session leaves no lock behind";
  EXPECT_NE(out.find("\"level\":1"), std::string::npos) << out;
}

}  // namespace
