// The program itself: a bad scene file stops it with status 2 and one line on stderr; a good
// one plays and can be dumped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AssetFolder.h"

namespace qf::test {
namespace {

struct ProgramRun {
  int status = -1;
  std::string err;
};

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program from another working directory (it must find its assets from anywhere).
ProgramRun runProgram(const AssetFolder& dir, const std::string& args) {
  const std::filesystem::path err = dir.root() / "stderr.txt";
  const std::string cmd = "cd / && '" + std::string(QF_PROGRAM) + "' " + args + " >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  ProgramRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = readText(err);
  return r;
}

TEST(Program, BadSceneFileExitsWithStatusTwoAndOneLine) {
  AssetFolder dir;
  const auto bad = dir.write("Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
  const ProgramRun r = runProgram(dir, "--headless --frames 1 --scene '" + bad.string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, bad.generic_string() + " /objects/0/components/0/type: unknown component type \"NoSuchType\"\n");
}

TEST(Program, MissingAndMalformedSceneFilesExitWithStatusTwo) {
  AssetFolder dir;
  const auto broken = dir.write("Broken.json", "{\"objects\": [\n");
  ProgramRun r = runProgram(dir, "--headless --scene '" + broken.string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind(broken.generic_string() + ": parse error at line 2, column 1:", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";

  r = runProgram(dir, "--headless --scene '" + (dir.root() / "Gone.json").string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, (dir.root() / "Gone.json").generic_string() + ": no such file\n");
}

TEST(Program, PlaysAnotherSceneFileAndDumpsIt) {
  AssetFolder dir;
  const auto scene = dir.write("Small.json", R"({"objects": [{"name": "Lonely", "active": false,
      "transform": {"position": [1, 2, 3]}, "children": [{"name": "Kid", "tag": "K"}]}]})");
  const auto dump = dir.root() / "dump.json";
  const ProgramRun r = runProgram(dir, "--headless --frames 3 --scene '" + scene.string() + "' --dump-scene '" + dump.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(readText(dump));
  ASSERT_EQ(j["objects"].size(), 1u);
  EXPECT_EQ(j["objects"][0]["name"], "Lonely");
  EXPECT_EQ(j["objects"][0]["active"], false);
  EXPECT_EQ(j["objects"][0]["transform"]["position"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(j["objects"][0]["children"][0]["tag"], "K");

  // The dump is itself a scene file the program plays.
  const auto again = dir.root() / "dump2.json";
  const ProgramRun r2 = runProgram(dir, "--headless --frames 1 --scene '" + dump.string() + "' --dump-scene '" + again.string() + "'");
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(readText(dump), readText(again));
}

}  // namespace
}  // namespace qf::test
