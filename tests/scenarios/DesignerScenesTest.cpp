// The designer's scenes through the real program: the editor saves the generated layout of a
// level as the map tool reports it, and the prototypes scene charges its meter on taps.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

using nlohmann::json;

const std::filesystem::path kScenes = std::filesystem::path(QF_SOURCE_ASSETS_DIR) / "scenes";

// Each test works in a directory of its own under the system's temp path, holding the input
// script, the data directory and the scene dump where it uses them.
class DesignerScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture never share a directory.
    dir = std::filesystem::temp_directory_path() /
          ("quillfen-designer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left, so an old settings.db can't
    // answer for this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Each call overwrites the same script.json. The temporary stream closes at the end of its
  // statement, so the file is complete before the program is started with it.
  std::filesystem::path script(const json& events) {
    const std::filesystem::path file = dir / "script.json";
    std::ofstream(file) << json{{"events", events}}.dump();
    return file;
  }
  // Reads one setting straight from the database the program wrote. A key without a row gives an
  // empty string and still status 0.
  std::string saved(const std::string& key) {
    int status = 0;
    std::string value = qf::test::runCommand(
        "sqlite3 " + (dir / "data" / "settings.db").string() + " \"SELECT value FROM settings WHERE key = '" + key + "'\"", status);
    EXPECT_EQ(status, 0);
    // sqlite3 ends the row with a newline, which is not part of the value.
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // Parses a list in which a comma stands before each number: ",12,7,12" gives {7, 12, 12}. The
  // empty item before the first comma is skipped, and an empty list gives an empty set.
  static std::multiset<int> ids(const std::string& list) {
    std::multiset<int> out;
    std::stringstream in(list);
    std::string item;
    EXPECT_TRUE(list.empty() || list.front() == ',') << list;
    while (std::getline(in, item, ','))
      if (!item.empty()) out.insert(std::stoi(item));
    return out;
  }

  std::filesystem::path dir;
};

TEST_F(DesignerScenes, TheEditorSavesTheLevelsLayoutAsTheMapReportsIt) {
  int status = 0;
  const json map = json::parse(qf::test::runProgram(QUILLFEN_BINARY, "--map 1", status));
  ASSERT_EQ(status, 0);
  // The key comes at frame 2 of 4, so the run goes on past it before it ends.
  const json events = json::array({{{"frame", 2}, {"type", "key"}, {"key", "k"}}});
  (void)qf::test::runProgram(QUILLFEN_BINARY,
                             "--headless --frames 4 --scene " + (kScenes / "Editor.json").string() + " --script " +
                                 script(events).string() + " --data-dir " + (dir / "data").string(),
                             status);
  ASSERT_EQ(status, 0);
  // Malus tiles are saved by the row-major index the map uses; diamonds and gates by the
  // column-major one, so only their number can be compared.
  const auto pink = map["pink"].get<std::vector<int>>();
  // Multisets ignore the order of saving, but a tile saved twice or left out still fails.
  EXPECT_EQ(ids(saved("listMalus")), std::multiset<int>(pink.begin(), pink.end()));
  EXPECT_EQ(ids(saved("listDiams")).size(), map["diamonds"].size());
  // Both kinds of gate are saved in the one list, so its size is the sum of the two.
  EXPECT_EQ(ids(saved("listIncreaser")).size(), map["grow"].size() + map["shrink"].size());
}

// Steered backwards for two seconds, past the start of the track: the runner stops at the
// track's end and stays on the ground instead of falling off the world.
TEST_F(DesignerScenes, TheEditorsRunnerStaysOnTheGroundBehindTheStart) {
  // No release follows the drag, so the stick stays held from frame 6 to the end of the 125
  // frames.
  const json events = json::array({{{"frame", 5}, {"type", "press"}, {"x", 432}, {"y", 600}},
                                   {{"frame", 6}, {"type", "drag"}, {"x", 432}, {"y", 300}}});
  const std::filesystem::path dump = dir / "scene.json";
  int status = 0;
  (void)qf::test::runProgram(QUILLFEN_BINARY,
                             "--headless --frames 125 --level 1 --scene " + (kScenes / "Editor.json").string() + " --script " +
                                 script(events).string() + " --dump-scene " + dump.string(),
                             status);
  ASSERT_EQ(status, 0);
  const json scene = json::parse(std::ifstream(dump));
  const auto player = std::find_if(scene["objects"].begin(), scene["objects"].end(), [](const json& o) { return o["name"] == "Player"; });
  // Has to stop the test here, since the next line dereferences the iterator.
  ASSERT_NE(player, scene["objects"].end());
  const json& at = (*player)["transform"]["position"];
  EXPECT_GT(at[1].get<float>(), 1.0f) << at.dump();
  // Without this check a runner that never moved would pass the height check above.
  EXPECT_LT(at[2].get<float>(), 0.5f) << "it did go back: " << at.dump();
}

TEST_F(DesignerScenes, TapsChargeThePrototypeMeter) {
  json events = json::array();
  // Presses fall on frames 10, 20, 30, 40 and 50, each released one frame later; the 80 frames
  // leave time after the last.
  for (int i = 0; i < 5; ++i) {
    events.push_back({{"frame", 10 + i * 10}, {"type", "press"}, {"x", 200}, {"y", 400}});
    events.push_back({{"frame", 11 + i * 10}, {"type", "release"}, {"x", 200}, {"y", 400}});
  }
  int status = 0;
  const std::string log = qf::test::runProgramErrors(
      QUILLFEN_BINARY, "--headless --frames 80 --scene " + (kScenes / "Prototypes.json").string() + " --script " + script(events).string() +
                           " --level 1",
      status);
  ASSERT_EQ(status, 0) << log;
  std::stringstream lines(log);
  std::string line;
  int decrease = 0, full = 0;
  while (std::getline(lines, line)) {
    // The comparison adds 1 or 0, and only a whole line counts: "100" inside a longer line does
    // not.
    decrease += line == "decrease";
    full += line == "100";
  }
  EXPECT_EQ(decrease, 5);
  // How often the meter reports 100 is left open; it only has to get there once.
  EXPECT_GT(full, 0);
}

}  // namespace
