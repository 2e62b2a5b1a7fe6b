// The throw rewards the gauge: played through the real program headless, a faster tapping on
// the power gauge never lands on a lower multiplier gate, and the same input gives the same
// gate whatever the rounding of the frame time. (scripts/throw-table plays the whole table,
// levels 1 to 30 at every rate, for a designer who changes the finale.)
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/services/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

using nlohmann::json;

// Frames between taps on the gauge, slowest first: about 1, 3, 4.6 and 8.6 taps a second.
const std::vector<int> kTapEvery = {60, 20, 13, 7};

json run(const std::string& args) {
  int status = 0;
  const std::string out = qf::test::runProgram(QUILLFEN_BINARY, "--headless " + args, status);
  EXPECT_EQ(status, 0) << out;
  return json::parse(out);
}

// Levels whose finale used to go wrong (a loose wall block in the lane, a seam between ground
// pieces under the sliding roller): the bot steers, and taps the gauge at each rate in turn.
class ThrowByTapRate : public ::testing::TestWithParam<int> {};

TEST_P(ThrowByTapRate, TheMultiplierNeverFallsAsTheTapsGetFaster) {
  const int level = GetParam();
  float previous = 0.0f;
  int previousRate = 0;
  for (const int every : kTapEvery) {
    const json out = run("--autoplay --autoplay-tap-every " + std::to_string(every) + " --level " +
                         std::to_string(level) + " --frames 2700");
    ASSERT_EQ(out["result"], "completed") << out.dump();
    const float multiplier = out["multiplier"];
    EXPECT_GE(multiplier, previous) << "level " << level << ": a tap every " << every << " frames lands on x"
                                    << multiplier << ", a tap every " << previousRate << " on x" << previous;
    previous = multiplier;
    previousRate = every;
  }
  EXPECT_GT(previous, 3.0f) << "fast taps hold the gauge full, and a full gauge reaches far";
}

INSTANTIATE_TEST_SUITE_P(Levels, ThrowByTapRate, ::testing::Values(2, 6, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// One fixed script (level 3 straight ahead, taps from the approach on) played at 1/60 s and at
// 0.016667 s a frame: the roller lands behind the same gate.
class ThrowFrameTime : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    file = std::filesystem::temp_directory_path() /
           ("quillfen-throw-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(GetParam()) + ".json");
    json events = json::array();
    auto tap = [&](int frame) {
      events.push_back({{"frame", frame}, {"type", "press"}, {"x", 432}, {"y", 900}});
      events.push_back({{"frame", frame + 1}, {"type", "release"}, {"x", 432}, {"y", 900}});
    };
    tap(5);
    for (int frame = 1300; frame < 1500; frame += GetParam()) tap(frame);
    std::ofstream(file) << json{{"events", events}}.dump();
  }
  void TearDown() override { std::filesystem::remove(file); }
  std::filesystem::path file;
};

TEST_P(ThrowFrameTime, TheSameScriptLandsOnTheSameGateAtARoundedFrameTime) {
  const std::string args = "--level 3 --frames 2400 --script " + file.string();
  const json exact = run(args + " --fps 60");
  const json rounded = run(args + " --fps 59.9988");  // 1 / 59.9988 s is 0.016667 s
  ASSERT_EQ(exact["result"], "completed") << exact.dump();
  EXPECT_EQ(rounded["multiplier"], exact["multiplier"]) << rounded.dump() << "\n" << exact.dump();
}

INSTANTIATE_TEST_SUITE_P(TapRates, ThrowFrameTime, ::testing::Values(20, 13, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return "Every" + std::to_string(info.param); });

}  // namespace

// A player who has bought a great deal of power throws the roller past every gate and off the
// end of the ground: the roller is held where it fell and the level still ends with its popup.
TEST(ThrowPastTheGround, ALevelEndsWhenTheRollerFallsOffTheWorld) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("quillfen-throw-far-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    auto store = qf::SettingsStore::open(dir / "settings.db");
    ASSERT_TRUE(store.ok()) << store.error();
    ASSERT_TRUE(store.value().setInt("PowerStatBonus", 19000));
    ASSERT_TRUE(store.value().setInt("CurrentLevelIndex", 3));
  }
  const json out = run("--autoplay --frames 3000 --data-dir " + dir.string());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(out["level"], 3) << out.dump();
  EXPECT_EQ(out["result"], "completed") << out.dump();
  EXPECT_EQ(out["stored"]["CurrentLevelIndex"], 4) << out.dump();
}
