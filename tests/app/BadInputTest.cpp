// Mistakes a player, a designer or a tool can make on the command line and in the files the
// program reads: each stops the program with status 2 and one line that says what is wrong and
// where, before anything saved is touched; --help still answers with status 0.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/CaseName.h"

namespace {

namespace fs = std::filesystem;

// One row of the table. The test writes `file` as it stands, then expands "{dir}" in both `args`
// and `message`, so a row can name the path that the program is expected to print back.
struct BadInput {
  const char* name;
  // The arguments; "{dir}" is the test's folder, where `file` is written as "in.json".
  std::string args;
  std::string file;     // content of {dir}/in.json ("" writes no file)
  std::string message;  // a part of the one line on standard error
};

// Gives each case an empty folder with the player's store in its data subfolder. The bad file goes
// beside that subfolder, not in it, so writing the file cannot change what the store comparison
// sees.
class BadInputs : public ::testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Cases within one process
    // share this path, which works because they run one after another and each starts by emptying
    // it.
    dir = fs::temp_directory_path() / ("quillfen-bad-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                      std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string expand(std::string s) const {
    // The search starts again from the front after each replacement until no "{dir}" is left, so
    // the folder's own path must not contain that text. The 5 is the length of "{dir}".
    for (auto at = s.find("{dir}"); at != std::string::npos; at = s.find("{dir}")) s.replace(at, 5, dir.string());
    return s;
  }
  fs::path dir;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(BadInputs, StopWithStatus2AndOneLineThatSaysWhatAndWhere) {
  const BadInput& c = GetParam();
  int status = 0;
  // A player's progress exists already: it must come through untouched.
  (void)qf::test::runProgram(QUILLFEN_BINARY, "--headless --frames 2 --data-dir " + (dir / "data").string(), status);
  // This is the raw wait status, which is 0 only for a normal exit with code 0, so a first run
  // ended by a signal stops the case here too.
  ASSERT_EQ(status, 0);
  const std::string progress = readAll(dir / "data" / "settings.db");
  // The stream is a temporary: it closes at the end of this statement, so the content is on disk
  // before the program starts.
  if (!c.file.empty()) std::ofstream(dir / "in.json") << c.file;

  // A row without its own --frames gets 5, so a run that wrongly accepts the input still ends. The
  // row's arguments come last on purpose: in the MissingValue row "--level" must be the final
  // word, or the next word could be taken for its value.
  const std::string err = qf::test::runProgramErrors(
      QUILLFEN_BINARY,
      std::string("--headless ") + (c.args.find("--frames") == std::string::npos ? "--frames 5 " : "") + "--data-dir " +
          (dir / "data").string() + " " + expand(c.args),
      status);
  // WEXITSTATUS below means something only after a normal exit, so this check has to come first
  // and end the case.
  ASSERT_TRUE(WIFEXITED(status)) << "killed or aborted: " << err;
  EXPECT_EQ(WEXITSTATUS(status), 2) << err;
  EXPECT_NE(err.find(expand(c.message)), std::string::npos) << err;
  // The C++ runtime prints "terminate" for an uncaught exception; finding it means the error was
  // not reported by the program itself.
  EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
  EXPECT_EQ(err.find("assertion"), std::string::npos) << err;
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 2) << "one line (and the hint to --help): " << err;
  // Whole files are compared, not single values, so a change anywhere in the store's file shows.
  EXPECT_EQ(readAll(dir / "data" / "settings.db"), progress) << "saved progress was touched";
}

const std::string kScene = R"({"objects": [{"name": "Thing", "transform": {"position": [0, 1, 2]}}]})";

// The numbers sit just past different limits. 1e309 is beyond the largest double (about 1.8e308),
// while -1e300 fits a double but not a float (about 3.4e38), so the two rows expect different
// messages. 2147483648 is one more than the largest 32-bit int. 1e308 and 1e-300 are valid
// doubles, so only the range of 1 to 1000 can refuse them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    ::testing::Values(
        BadInput{"NumberBeyondADouble", "--scene {dir}/in.json", R"({"objects": [{"name": "A", "transform": {"position": [1e309, 0, 0]}}]})",
                 "{dir}/in.json /objects/0/transform/position/0: expected a number a double can hold"},
        BadInput{"NumberBeyondAFloat", "--scene {dir}/in.json", R"({"objects": [{"name": "A", "transform": {"scale": [1, -1e300, 1]}}]})",
                 "{dir}/in.json /objects/0/transform/scale/1: expected a number from -3.4e38 to 3.4e38"},
        BadInput{"SceneWithoutObjects", "--scene {dir}/in.json", "{}", "{dir}/in.json: expected \"objects\""},
        BadInput{"SceneWithNoObjectInIt", "--scene {dir}/in.json", R"({"objects": []})", "{dir}/in.json /objects: expected at least one object"},
        BadInput{"SceneIsAFolder", "--scene {dir}/data", "", "{dir}/data: is a folder"},
        BadInput{"SceneParseError", "--scene {dir}/in.json", "{\"objects\": [", "{dir}/in.json: parse error"},
        BadInput{"ScriptFrameTimeHuge", "--script {dir}/in.json", R"({"frameTimes": [1e10, 0.02], "events": []})",
                 "{dir}/in.json /frameTimes/0: expected a frame time in seconds above 0 and at most 1"},
        BadInput{"ScriptFrameTimeZero", "--script {dir}/in.json", R"({"frameTimes": [0.02, 0], "events": []})",
                 "{dir}/in.json /frameTimes/1: expected a frame time"},
        BadInput{"ScriptIsAFolder", "--script {dir}/data", "", "{dir}/data: is a folder"},
        BadInput{"FpsNaN", "--fps nan", "", "--fps must be a number of frames per second from 1 to 1000"},
        BadInput{"FpsHuge", "--fps 1e308", "", "--fps must be"},
        BadInput{"FpsTiny", "--fps 1e-300", "", "--fps must be"},
        BadInput{"FpsZero", "--fps 0", "", "--fps must be"},
        BadInput{"LevelNotANumber", "--level abc", "", "--level must be a whole number from -2147483648 to 2147483647"},
        BadInput{"LevelBeyondAnInt", "--level 2147483648", "", "--level must be a whole number"},
        BadInput{"LevelFraction", "--level 2.5", "", "--level must be a whole number"},
        BadInput{"FramesNegative", "--frames -1", "", "--frames must be a whole number from 0"},
        BadInput{"FramesNotANumber", "--frames ten", "", "--frames must be a whole number from 0"},
        BadInput{"MapNotANumber", "--map x", "", "--map must be a whole number"},
        BadInput{"UnknownFlag", "--bogus", "", "--bogus"},
        BadInput{"MissingValue", "--level", "", "--level"}),
    qf::test::CaseName{});

// Finding a flag's name in the output shows that the options were listed, which the status alone
// would not.
TEST(Help, StillAnswersWithStatus0) {
  int status = 0;
  const std::string out = qf::test::runProgram(QUILLFEN_BINARY, "--help", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("--frames"), std::string::npos);
}

}  // namespace
