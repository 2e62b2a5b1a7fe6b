// The program itself: a bad scene file stops it with status 2 and one line on stderr; a good
// one plays and can be dumped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AssetFolder.h"
#include "support/WebLimits.h"

namespace qf::test {
namespace {

// Runs the real binary through a shell and judges it by exit status, stderr and the scene it
// dumps. SetUp() lays out an installation in a temporary folder with a minimal default scene; the
// tests add or break files there and call run(), which can be repeated because stderr.txt is
// overwritten each time. The default status of -1 matches no normal exit.
struct ProgramRun {
  int status = -1;
  std::string err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program installed the way a player gets it: the binary with its assets/ beside it. It is
// run from another working directory, since it must find its assets from anywhere.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    QF_SKIP_ON_WEB("it starts the program, and the web's program is no executable file");
    binary = assets.root().parent_path() / "quillfen";
    std::filesystem::copy_file(QF_PROGRAM, binary, std::filesystem::copy_options::overwrite_existing);
    // What the program plays without --scene; the dump test recognises it by the name Default.
    assets.write("scenes/GameScene.json", R"({"objects": [{"name": "Default"}]})");
    assets.write("materials.json", R"({"materials": []})");
  }

  ProgramRun run(const std::string& args) const {
    const std::filesystem::path err = assets.root().parent_path() / "stderr.txt";
    // The quotes let the paths contain spaces; paths inside `args` must be quoted by the caller.
    const std::string cmd = "cd / && '" + binary.string() + "' " + args + " >/dev/null 2>'" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    ProgramRun r;
    // std::system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readText(err);
    return r;
  }

  // Its destructor removes the parent folder too, and with it the binary, stderr.txt and the
  // dumps.
  AssetFolder assets;
  std::filesystem::path binary;
};

TEST_F(Program, BadSceneFileExitsWithStatusTwoAndOneLine) {
  const auto bad = assets.write("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
  const ProgramRun r = run("--headless --frames 1 --scene '" + bad.string() + "'");
  EXPECT_EQ(r.status, 2);
  // The scene was given by its full path, yet the message starts at assets/.
  EXPECT_EQ(r.err, "assets/scenes/Bad.json /objects/0/components/0/type: unknown component type \"NoSuchType\"\n");
}

TEST_F(Program, MissingAndMalformedFilesExitWithStatusTwo) {
  const auto broken = assets.write("scenes/Broken.json", "{\"objects\": [\n");
  ProgramRun r = run("--headless --scene '" + broken.string() + "'");
  EXPECT_EQ(r.status, 2);
  // rfind with position 0 tests for a prefix; the parser's own wording after it is left open.
  EXPECT_EQ(r.err.rfind("assets/scenes/Broken.json: parse error at line 2, column 1:", 0), 0u) << r.err;
  // The first line break is also the last character. Empty text would match too, since npos equals
  // 0 - 1, but the prefix check rules that out.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";

  // Lies outside assets/, so the message shows the whole path.
  const std::filesystem::path gone = assets.root().parent_path() / "Gone.json";
  r = run("--headless --scene '" + gone.string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, gone.generic_string() + ": no such file\n");

  // Kept for last: templates load before the scene, so this one would stop the earlier runs as
  // well. GameScene does not use it, and the program still refuses to start.
  assets.write("templates/Plaque.json", R"({"children": [{"name": "Anim", "layer": 40}]})");
  r = run("--headless");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "assets/templates/Plaque.json /children/0/layer: expected a layer from 0 to 31, got 40\n");
}

TEST_F(Program, PlaysGameSceneOrAnotherFileAndDumpsIt) {
  const auto dump = assets.root().parent_path() / "dump.json";
  ProgramRun r = run("--headless --frames 1 --dump-scene '" + dump.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(readText(dump))["objects"][0]["name"], "Default");

  const auto scene = assets.write("scenes/Small.json", R"({"objects": [{"name": "Lonely", "active": false,
      "transform": {"position": [1, 2, 3]}, "children": [{"name": "Kid", "tag": "K"}]}]})");
  r = run("--headless --frames 3 --scene '" + scene.string() + "' --dump-scene '" + dump.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(readText(dump));
  ASSERT_EQ(j["objects"].size(), 1u);
  EXPECT_EQ(j["objects"][0]["name"], "Lonely");
  EXPECT_EQ(j["objects"][0]["active"], false);
  EXPECT_EQ(j["objects"][0]["transform"]["position"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(j["objects"][0]["children"][0]["tag"], "K");

  // The dump is itself a scene file the program plays.
  const auto again = assets.root().parent_path() / "dump2.json";
  // Loading the dump and dumping again must give the same text, so nothing is lost or added on the
  // way. A second file keeps both texts for the comparison.
  r = run("--headless --frames 1 --scene '" + dump.string() + "' --dump-scene '" + again.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readText(dump), readText(again));
}

}  // namespace
}  // namespace qf::test
