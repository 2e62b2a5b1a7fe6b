// Faults a player's machine can throw at the program -- a store holding values it cannot use,
// another program or another copy of the game on the store, a folder that vanishes, files it
// cannot write, scripts and options that are almost right, scenes that never end a level -- run
// through the real program on a real store. Each row gives what the store holds before, what
// runs beside the program, the command line, the status and a part of what the program says,
// and what the store must hold after: nothing a player earned is lost, and nothing fails
// silently or hangs. (A full disk needs a small disk of its own: SettingsFaultsTest.cpp mounts
// one where it may.)
//
// Faults that need a window (a screenshot that cannot be written, sounds that are not sounds)
// are in PlatformRunTest.cpp.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "engine/services/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

using Values = std::map<std::string, int>;

struct Fault {
  const char* name = "";
  Values before{};  // int values put in the store of a player who has played a little
  // The arguments after --headless and --data-dir; "{dir}" is the test's folder (where `file`
  // is written as in.json), "{assets}" the game's assets.
  std::string args{};
  std::string file{};
  std::string sql{};  // run on the store after `before`: entries no game would write, a trigger
  // A shell command running beside the program from before its start to its end (another copy
  // of the game, a program holding the store, a hand that removes the folder); it touches
  // {dir}/ready once it is in place. "{bin}" is the program.
  std::string alongside{};
  int status = 0;
  std::string message{};  // a part of what the program writes to standard error
  std::string outcome{};  // a part of what it writes to standard output (the outcome line)
  Values after{};         // what the store holds after the run; empty: exactly what it held before
  // The store must end as the same run leaves it undisturbed (on a copy of the same store).
  bool afterAsUndisturbed = false;
};

// A shell command in a process group of its own, stopped with everything it started.
class Alongside {
 public:
  Alongside(const std::string& command, const fs::path& ready) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    inPlace_ = fs::exists(ready);
  }
  ~Alongside() {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Alongside(const Alongside&) = delete;
  Alongside& operator=(const Alongside&) = delete;
  [[nodiscard]] bool inPlace() const { return inPlace_; }

 private:
  pid_t pid_ = -1;
  bool inPlace_ = false;
};

// The values every row's player has, unless the row says otherwise.
const Values kProgress = {{"CurrentLevelIndex", 4}, {"NbDiams", 5000}, {"BestScore", 1200}, {"width", 864}, {"height", 1872}};

class Faults : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quillfen-faults-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  [[nodiscard]] fs::path storeFile(const char* folder = "data") const { return dir / folder / qf::SettingsStore::kFileName; }
  [[nodiscard]] std::string expand(std::string s) const {
    const std::pair<std::string, std::string> names[] = {
        {"{dir}", dir.string()}, {"{assets}", QF_SOURCE_ASSETS_DIR}, {"{bin}", QUILLFEN_BINARY}, {"{support}", QF_TEST_SUPPORT_DIR}};
    for (const auto& [name, value] : names)
      for (auto at = s.find(name); at != std::string::npos; at = s.find(name)) s.replace(at, name.size(), value);
    return s;
  }
  // Every key of `keys` as the store holds it now (-1 for a missing one).
  [[nodiscard]] Values read(const Values& keys, const char* folder = "data") const {
    auto store = qf::SettingsStore::open(storeFile(folder));
    EXPECT_TRUE(store.ok()) << store.error();
    Values out;
    for (const auto& [key, value] : keys) out[key] = store ? store.value().getInt(key, -1) : -1;
    return out;
  }

  fs::path dir;
};

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(Faults, EndWithTheStatusAndMessageAndKeepWhatThePlayerEarned) {
  const Fault& f = GetParam();
  Values before = kProgress;
  for (const auto& [key, value] : f.before) before[key] = value;
  {
    auto store = qf::SettingsStore::open(storeFile());
    ASSERT_TRUE(store.ok()) << store.error();
    for (const auto& [key, value] : before) ASSERT_TRUE(store.value().setInt(key, value));
  }
  if (!f.sql.empty()) SQLite::Database(storeFile(), SQLite::OPEN_READWRITE).exec(f.sql);
  const std::string bytesBefore = bytesOf(storeFile());
  if (!f.file.empty()) std::ofstream(dir / "in.json") << f.file;
  Values expected = before;
  for (const auto& [key, value] : f.after) expected[key] = value;
  const std::string args = expand(f.args);
  int status = 0;
  if (f.afterAsUndisturbed) {
    fs::copy(dir / "data", dir / "calm");
    (void)qf::test::runProgram(QUILLFEN_BINARY, "--headless --data-dir " + (dir / "calm").string() + " " + args, status);
    ASSERT_EQ(status, 0);
    expected = read(before, "calm");
  }

  std::optional<Alongside> beside;
  if (!f.alongside.empty()) {
    beside.emplace(expand(f.alongside), dir / "ready");
    ASSERT_TRUE(beside->inPlace()) << "what runs beside the program did not start: " << f.alongside;
  }
  const std::string out = qf::test::runCommand(
      std::string(QUILLFEN_BINARY) + " --headless --data-dir " + (dir / "data").string() + " " + args + " 2>" + (dir / "err").string(),
      status);
  beside.reset();
  const std::string err = bytesOf(dir / "err");
  ASSERT_TRUE(WIFEXITED(status)) << "killed or aborted: " << err;
  EXPECT_EQ(WEXITSTATUS(status), f.status) << err;
  const std::string message = expand(f.message);
  EXPECT_NE(err.find(message), std::string::npos) << err;
  if (!message.empty()) {
    EXPECT_EQ(err.find(message, err.find(message) + 1), std::string::npos) << "said once: " << err;
  }
  EXPECT_NE(out.find(f.outcome), std::string::npos) << out;
  EXPECT_EQ(err.find("assertion"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << "undefined behaviour: " << err;

  EXPECT_EQ(read(before), expected);
  if (f.after.empty() && f.status != 0 && f.alongside.empty()) {
    EXPECT_EQ(bytesOf(storeFile()), bytesBefore) << "a refused run touched the store";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Faults,
    ::testing::Values(
        // Progress that is lost: one bad entry costs its key only (the 5000 diamonds are played
        // with), a file of another definition is set aside, values out of range are clamped
        // when read, and counts at the top stop there.
        Fault{.name = "BestScoreStoredAsText",
              .args = "--frames 5",
              .sql = "UPDATE settings SET value = 'lots' WHERE key = 'BestScore'",
              .message = "\"BestScore\": text where a 32-bit whole number belongs",
              .after = {{"BestScore", -1}}},
        Fault{.name = "DiamondsOf1e300",
              .args = "--frames 5",
              .sql = "UPDATE settings SET value = 1e300 WHERE key = 'NbDiams'",
              .message = "\"NbDiams\": the number 1e+300 where a 32-bit whole number belongs",
              .after = {{"NbDiams", -1}}},
        Fault{.name = "LevelStoredAsBytes",
              .args = "--frames 5",
              .sql = "UPDATE settings SET value = x'07' WHERE key = 'CurrentLevelIndex'",
              .message = "\"CurrentLevelIndex\": bytes where a 32-bit whole number belongs",
              .after = {{"CurrentLevelIndex", -1}}},
        Fault{.name = "NegativeLevelAndDiamonds",
              .before = {{"CurrentLevelIndex", -4}, {"NbDiams", -50}},
              .args = "--frames 5",
              .message = "\"CurrentLevelIndex\" holds -4, outside 1 to 2147483647; it reads as 1"},
        Fault{.name = "PowerFarBelow",
              .before = {{"PowerStatBonus", -1000000}},
              .args = "--frames 5",
              .message = "\"PowerStatBonus\" holds -1000000, outside 800 to 100000; it reads as 800"},
        Fault{.name = "PowerFarAbove",
              .before = {{"PowerStatBonus", 2147483647}},
              .args = "--frames 5",
              .message = "\"PowerStatBonus\" holds 2147483647, outside 800 to 100000; it reads as 100000"},
        Fault{.name = "LastLevelCompletedWithDiamondsNearTheTop",
              .before = {{"CurrentLevelIndex", 2147483647}, {"NbDiams", 2147483000}, {"BestScore", 2147483647}},
              .args = "--autoplay --frames 4000",
              .message = "progress is kept in",
              .after = {{"CurrentLevelIndex", 2147483647}, {"NbDiams", 2147483647}}},
        Fault{.name = "TriggerRefusingTheDiamonds",
              .args = "--frames 5",
              .sql = "CREATE TRIGGER keep BEFORE UPDATE ON settings WHEN new.key = 'NbDiams' "
                     "BEGIN SELECT RAISE(ABORT, 'no'); END",
              .message = "settings store of another definition (unexpected trigger keep",
              .after = {{"CurrentLevelIndex", -1}, {"NbDiams", -1}, {"BestScore", -1}}},
        // Another copy of the game, another program holding the store, the folder removed.
        Fault{.name = "SecondCopyOfTheGame",
              .args = "--frames 5",
              .alongside = "{bin} --headless --frames 100000000 --data-dir {dir}/data >/dev/null 2>&1 & "
                           "until [ -s {dir}/data/settings.db.lock ]; do sleep 0.02; done; touch {dir}/ready; wait",
              .status = 2,
              .message = "already running"},
        Fault{.name = "StoreLockedByAnotherProgramAtTheStart",
              .args = "--frames 5",
              .alongside = "python3 {support}/hold_store.py {dir}/data/settings.db {dir}/ready exclusive",
              .message = "cannot be written now",
              .outcome = "\"level\":4,"},  // the player's level, read past the lock
        Fault{.name = "StoreHeldByAnotherProgramThroughALevelEnd",
              // Nothing reaches the file while it is held: the results stay whole in memory.
              .args = "--autoplay --frames 3000",
              .alongside = "python3 {support}/hold_store.py {dir}/data/settings.db {dir}/ready write",
              .message = "cannot save now",
              .outcome = "\"result\":\"completed\""},
        Fault{.name = "FolderRemovedWhileTheGamePlays",
              // Once the session has its stores open (the analytics outbox is made after the
              // settings), the whole folder goes; the session writes everything again. A headless
              // level plays in a few hundredths of a second: the session is long (some eight
              // levels) so that it is still playing, with level ends to save, when the folder goes.
              .args = "--autoplay --frames 20000",
              .alongside = "touch {dir}/ready; until [ -e {dir}/data/analytics.db ]; do sleep 0.01; done; sleep 0.05; "
                           "rm -rf {dir}/data",
              .message = "the file was removed while the game ran; it is written again",
              .afterAsUndisturbed = true},
        // Crashes and soft locks.
        Fault{.name = "StoredResolutionBeyondWhatTheDeviceRenders",
              .before = {{"width", 16384}, {"height", 35000}},
              .args = "--frames 5",
              .message = "the stored 16384 x 35000 cannot be rendered here",
              .after = {{"width", 864}, {"height", 1872}}},
        Fault{.name = "StoredResolutionOfNoPixels",
              .before = {{"width", 0}, {"height", -5}},
              .args = "--frames 5",
              // Below 1 is outside the keys' range: it reads as 1, "not yet set", and the size
              // is chosen as on a first launch.
              .message = "\"height\" holds -5, outside 1 to 2147483647; it reads as 1",
              .after = {{"width", 864}, {"height", 1872}}},
        Fault{.name = "ScriptFrameTimeZeroAsAFloat",
              .args = "--script {dir}/in.json",
              .file = R"({"frameTimes": [0.02, 1e-300], "events": []})",
              .status = 2,
              .message = "{dir}/in.json /frameTimes/1: expected a frame time in seconds above 0 and at most 1, got 1e-300"},
        Fault{.name = "LevelsOnASceneThatNeverEndsALevel",
              // Ten minutes of play at one frame a second: the watch counts game time.
              .args = "--autoplay --levels 1..2 --fps 1 --scene {assets}/scenes/Editor.json",
              .status = 1,
              .message = "level 1 has not ended after 600 frames"},
        // Files the program writes.
        Fault{.name = "LevelPictureOnAFullDisk",
              .args = "--map 1 --png /dev/full",
              .status = 2,
              .message = "/dev/full: cannot write it: No space left on device"},
        Fault{.name = "SceneDumpOnAFullDisk",
              .args = "--frames 5 --dump-scene /dev/full",
              .status = 2,
              .message = "/dev/full: cannot write it: No space left on device"},
        Fault{.name = "RecordingOnAFullDisk",
              .args = "--frames 5 --record /dev/full",
              .status = 2,
              .message = "/dev/full: cannot write it: No space left on device"},
        Fault{.name = "SceneDumpUnderAFile",
              .args = "--frames 5 --dump-scene {dir}/in.json/dump.json",
              .file = "{}",
              .status = 2,
              .message = "{dir}/in.json/dump.json: cannot create the folder"},
        // Options given an empty value.
        Fault{.name = "EmptyScreen", .args = "--frames 5 --screen ''", .status = 2, .message = "--screen needs a value"},
        Fault{.name = "EmptySkill",
              .args = "--frames 5 --autoplay --autoplay-skill ''",
              .status = 2,
              .message = "--autoplay-skill needs a value"},
        Fault{.name = "EmptyPng", .args = "--map 1 --png ''", .status = 2, .message = "--png needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
