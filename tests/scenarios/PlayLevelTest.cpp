// Short play sessions, as a player would have them: the first touch, steering, taps on the power
// gauge, the popup and the tap that goes on. Each runs the real program headless with an input
// script (frames at 60 per second; positions in the 864 x 1872 frame a 1080 x 2340 screen gets).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

using nlohmann::json;

// An input script being written: a touch is a press and, a frame later, a release.
struct Script {
  json events = json::array();
  Script& tap(int frame, float x = 432, float y = 900) {
    events.push_back({{"frame", frame}, {"type", "press"}, {"x", x}, {"y", y}});
    events.push_back({{"frame", frame + 1}, {"type", "release"}, {"x", x}, {"y", y}});
    return *this;
  }
  // Holds the joystick sideways (beyond its rim: full deflection) from `from` until `to`.
  Script& steer(int from, int to, float dx) {
    events.push_back({{"frame", from}, {"type", "press"}, {"x", 432}, {"y", 500}});
    events.push_back({{"frame", from + 1}, {"type", "drag"}, {"x", 432 + dx}, {"y", 500}});
    events.push_back({{"frame", to}, {"type", "release"}, {"x", 432 + dx}, {"y", 500}});
    return *this;
  }
  Script& key(int frame, const std::string& name) {
    events.push_back({{"frame", frame}, {"type", "key"}, {"key", name}});
    return *this;
  }
  // Taps the power gauge every `every` frames from `from` on, `count` times.
  Script& tapGauge(int from, int every, int count) {
    for (int i = 0; i < count; ++i) tap(from + i * every);
    return *this;
  }
};

class PlayLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("quillfen-play-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the program with `script` for `frames` frames; returns the outcome line.
  json play(const Script& script, int frames, const std::string& options) {
    const std::filesystem::path file = dir / "script.json";
    std::ofstream(file) << json{{"events", script.events}}.dump();
    int status = 0;
    const std::string out = qf::test::runProgram(
        QUILLFEN_BINARY, "--headless --frames " + std::to_string(frames) + " --script " + file.string() + " " + options, status);
    EXPECT_EQ(status, 0) << out;
    lastLine = out;
    return json::parse(out);
  }
  std::string dataDir() const { return "--data-dir " + (dir / "data").string(); }

  // The live scene after `frames` frames of `script` (--dump-scene), without the pause panel's
  // canvas: everything a pause must leave as it was.
  json sceneAfter(const Script& script, int frames, const std::string& options, json* pauseCanvas = nullptr) {
    const std::filesystem::path dump = dir / "scene.json";
    (void)play(script, frames, options + " --dump-scene " + dump.string());
    json scene = json::parse(std::ifstream(dump));
    json& objects = scene["objects"];
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      if ((*it)["name"] != "PauseCanvas") continue;
      if (pauseCanvas) *pauseCanvas = *it;
      objects.erase(it);
      break;
    }
    return scene;
  }

  std::filesystem::path dir;
  std::string lastLine;
};

// Level 3 played straight ahead: the first touch starts it, the throw comes at about frame
// 1300, taps hold the gauge up, the popup ends the level and a tap loads level 4.
TEST_F(PlayLevel, AWonLevelStoresItsResultsAndTheNextTapLoadsTheNextLevel) {
  Script s;
  s.tap(5).tapGauge(1300, 6, 30).tap(2300);
  const json out = play(s, 2400, "--level 3");
  EXPECT_EQ(out["level"], 3);
  EXPECT_EQ(out["result"], "completed");
  EXPECT_GT(out["multiplier"].get<float>(), 1.0f) << "a full gauge reaches the multiplier gates";
  const int score = out["score"];
  const int won = out["diamonds"];
  EXPECT_GE(won, static_cast<int>(out["multiplier"].get<float>() * static_cast<float>(score)));
  EXPECT_EQ(out["next"], 4) << "the tap after the popup loaded the next level";
  EXPECT_EQ(out["stored"]["CurrentLevelIndex"], 4);
  EXPECT_EQ(out["stored"]["NbDiams"], won);
  EXPECT_EQ(out["stored"]["BestScore"], static_cast<int>(out["multiplier"].get<float>() * static_cast<float>(score)));
}

// The landing watch starts the popup once: the player's saved progress moves on by exactly one
// level, and the analytics outbox holds one "complete" for it, however long the painter lies still.
TEST_F(PlayLevel, ThePopupRunsOnceAfterTheLanding) {
  // A player whose saved progress stands at level 3 (won straight ahead with a full gauge).
  int status = 0;
  (void)play(Script{}, 2, dataDir());
  (void)qf::test::runCommand("sqlite3 " + (dir / "data" / "settings.db").string() +
                                 " \"INSERT OR REPLACE INTO settings (key, kind, value) VALUES ('CurrentLevelIndex', 0, 3)\"",
                             status);
  ASSERT_EQ(status, 0);
  Script s;
  s.tap(5).tapGauge(1300, 6, 30);
  const json out = play(s, 3000, dataDir());  // about 800 frames of rest after the popup
  ASSERT_EQ(out["result"], "completed");
  EXPECT_EQ(out["level"], 3);
  EXPECT_EQ(out["stored"]["CurrentLevelIndex"], 4);
  const std::string events = qf::test::runProgram(QUILLFEN_BINARY, "--analytics-export " + dataDir(), status);
  ASSERT_EQ(status, 0);
  std::size_t completes = 0;
  for (std::size_t at = events.find("\"status\":\"complete\""); at != std::string::npos;
       at = events.find("\"status\":\"complete\"", at + 1))
    ++completes;
  EXPECT_EQ(completes, 1u) << events;
}

// Level 1 steered onto the column of shrink gates: the ink runs out, the run is lost, nothing is
// stored, and a tap plays the same level again.
TEST_F(PlayLevel, ALostLevelStoresNothingAndATapRetriesIt) {
  Script s;
  s.tap(5).steer(10, 36, 268).tap(600);
  const json out = play(s, 700, dataDir());
  EXPECT_EQ(out["level"], 1);
  EXPECT_EQ(out["result"], "lost");
  EXPECT_EQ(out["diamonds"], 0);
  EXPECT_LT(out["endFrame"].get<int>(), 600);
  EXPECT_EQ(out["next"], 1) << "the retry is the same level";
  EXPECT_EQ(out["stored"]["CurrentLevelIndex"], 1);
  EXPECT_EQ(out["stored"]["NbDiams"], 0);
  EXPECT_EQ(out["stored"]["BestScore"], 0);
}

TEST_F(PlayLevel, TheSameLevelAndInputsGiveTheSameOutcome) {
  Script s;
  s.tap(5).steer(200, 206, -150).tapGauge(1300, 7, 25);
  const json first = play(s, 2300, "--level 5");
  const std::string line = lastLine;
  (void)play(s, 2300, "--level 5");
  EXPECT_EQ(lastLine, line);
  EXPECT_EQ(first["result"], "completed");
}

// Esc pauses: from the next frame on game time stands still and nothing in the scene moves, for
// as long as the pause lasts, and the pause panel shows. A second Esc plays on from exactly there:
// a level paused for 60 frames is, 20 frames later, the level that was never paused.
TEST_F(PlayLevel, EscPausesEverythingAndASecondEscPlaysOnFromThere) {
  Script paused;
  paused.tap(5).key(40, "escape");
  json canvas;
  const json atPause = sceneAfter(paused, 41, "--level 3");
  const json stillPaused = sceneAfter(paused, 100, "--level 3", &canvas);
  EXPECT_TRUE(atPause == stillPaused) << "something moved while paused";
  EXPECT_TRUE(canvas["children"][0]["active"].get<bool>()) << "the pause panel shows";
  const float zAtPause = atPause["objects"][4]["transform"]["position"][2];
  EXPECT_GT(zAtPause, 5.0f) << "the runner ran before the pause";

  Script resumed = paused;
  resumed.key(100, "escape");
  const json afterResume = sceneAfter(resumed, 120, "--level 3", &canvas);
  EXPECT_FALSE(canvas["children"][0]["active"].get<bool>()) << "the panel closes";
  EXPECT_GT(afterResume["objects"][4]["transform"]["position"][2].get<float>(), zAtPause + 3.0f) << "the runner runs on";

  Script never;
  never.tap(5);
  EXPECT_TRUE(afterResume == sceneAfter(never, 60, "--level 3")) << "the pause changed the level";
}

// Before the first touch nothing moves; with no taps on the gauge the throw is weak and lands
// before the first gate.
TEST_F(PlayLevel, WithoutTouchesNothingStartsAndWithoutTapsTheThrowStaysShort) {
  Script idle;
  const json waiting = play(idle, 300, "--level 2");
  EXPECT_EQ(waiting["result"], "playing");
  EXPECT_LE(waiting["score"].get<int>(), 2) << "only the tiles under the painter at the start";

  Script noTaps;
  noTaps.tap(5);
  const json weak = play(noTaps, 2300, "--level 2");
  EXPECT_EQ(weak["result"], "completed");
  EXPECT_EQ(weak["multiplier"], 1.0f);
}

// The bot plays through the input layer only; at full skill it finishes every one of the first
// twenty levels at its first try.
TEST_F(PlayLevel, TheBotCompletesTheFirstTwentyLevels) {
  int status = 0;
  const std::string out = qf::test::runProgram(QUILLFEN_BINARY, "--headless --autoplay --levels 1..20", status);
  ASSERT_EQ(status, 0) << out;
  std::vector<json> lines;
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(json::parse(out.substr(at, end - at)));
  ASSERT_EQ(lines.size(), 21u) << out;
  for (int level = 1; level <= 20; ++level) {
    const json& l = lines[static_cast<std::size_t>(level - 1)];
    EXPECT_EQ(l["level"], level);
    EXPECT_EQ(l["result"], "completed") << l.dump();
    EXPECT_EQ(l["try"], 1) << l.dump();
    EXPECT_GT(l["multiplier"].get<float>(), 1.0f) << l.dump();
    EXPECT_GT(l["peakInk"].get<float>(), 50.0f) << l.dump();
  }
  EXPECT_EQ(lines.back()["completed"], 20);
}

// A level that does not end in time (here: 300 frames, long before any finish) is reported as
// stuck, and the session goes on to the next level instead of waiting for ever.
TEST_F(PlayLevel, ASessionGoesOnPastALevelThatDoesNotEnd) {
  int status = 0;
  const std::string out = qf::test::runProgram(QUILLFEN_BINARY, "--headless --autoplay --levels 4..5 --level-frames 300", status);
  ASSERT_EQ(status, 0) << out;
  std::vector<json> lines;
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(json::parse(out.substr(at, end - at)));
  ASSERT_EQ(lines.size(), 3u) << out;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[static_cast<std::size_t>(i)]["level"], 4 + i);
    EXPECT_EQ(lines[static_cast<std::size_t>(i)]["result"], "stuck");
    EXPECT_EQ(lines[static_cast<std::size_t>(i)]["frames"], 300);
    EXPECT_GT(lines[static_cast<std::size_t>(i)]["score"].get<int>(), 20) << "the next level was played, not left waiting";
  }
  EXPECT_EQ(lines[2]["stuck"], 2);
  EXPECT_EQ(lines[2]["completed"], 0);
}

// The bot as a player who always upgrades (--autoplay-buy): at a level's start it taps the
// upgrade button while the stored diamonds pay for a step, never when they do not, and then
// starts the run. The player's store before and after tells what it bought.
TEST_F(PlayLevel, TheBuyingBotSpendsWhatTheStoredDiamondsPayAndNoMore) {
  struct Case {
    const char* what;
    int diamonds;
    float bar;
    bool buys;
    int diamondsAfter;
    float barAfter;
    int powerAfter;
  };
  const Case cases[] = {
      {"one diamond short of the price", 999, 0.0f, true, 999, 0.0f, 800},
      {"exactly the price", 1000, 0.0f, true, 0, 0.1f, 800},
      {"two purchases, change left over", 2500, 0.5f, true, 500, 0.7f, 800},
      {"a whole power step and one purchase more", 12500, 0.0f, true, 500, 0.1f, 1000},
      {"buying not asked for", 5000, 0.0f, false, 5000, 0.0f, 800},
  };
  const std::string db = (dir / "data" / "settings.db").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "data");
    (void)play(Script{}, 2, dataDir());  // a fresh store
    int status = 0;
    (void)qf::test::runCommand("sqlite3 " + db + " \"INSERT OR REPLACE INTO settings (key, kind, value) VALUES ('NbDiams', 0, " +
                                   std::to_string(c.diamonds) + "), ('PercentLevelup', 1, " + std::to_string(c.bar) + ")\"",
                               status);
    ASSERT_EQ(status, 0);
    const std::string out = qf::test::runProgram(
        QUILLFEN_BINARY, std::string("--headless --autoplay --frames 240 ") + (c.buys ? "--autoplay-buy " : "") + dataDir(), status);
    ASSERT_EQ(status, 0) << out;
    const json j = json::parse(out);
    EXPECT_EQ(j["stored"]["NbDiams"], c.diamondsAfter) << out;
    EXPECT_NEAR(j["stored"]["PercentLevelup"].get<float>(), c.barAfter, 1e-5f) << out;
    EXPECT_EQ(j["stored"]["PowerStatBonus"], c.powerAfter) << out;
    EXPECT_EQ(j["result"], "playing");
    EXPECT_GT(j["score"].get<int>(), 20) << "the run started after the purchases";
  }
}

// What the bot did, recorded, replays to the same outcome, bit for bit.
TEST_F(PlayLevel, ARecordedBotRunReplaysToTheSameOutcome) {
  const std::string record = (dir / "bot.json").string();
  int status = 0;
  const std::string played =
      qf::test::runProgram(QUILLFEN_BINARY, "--headless --autoplay --autoplay-skill 0.6 --level 7 --frames 2500 --record " + record, status);
  ASSERT_EQ(status, 0);
  const std::string replayed = qf::test::runProgram(QUILLFEN_BINARY, "--headless --level 7 --frames 2500 --script " + record, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(replayed, played);
  EXPECT_NE(played.find("\"result\":\"completed\""), std::string::npos) << played;
}

}  // namespace
