// Console log, social client and display.

#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/ConsoleLog.h"
#include "engine/services/Display.h"
#include "engine/services/SocialClient.h"
#include "support/TestWorld.h"
#include "tests/engine/services/TempFolder.h"

namespace qf {
namespace {

TEST(ConsoleLog, LinesComeOutExactlyAsWritten) {
  std::ostringstream out;
  // The sink is shared by all ConsoleLog calls and writes into the local stream `out`, so it has
  // to be replaced before this test returns.
  ConsoleLog::setSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
  ConsoleLog::log("Plaque id:25 idH:7");
  ConsoleLog::warning("colour wall: {no colour} 100%");  // braces and percent are text
  // An empty message still produces a line: of the two newlines that end the expected text, the
  // first closes the warning and the second is this call.
  ConsoleLog::error("");
  ConsoleLog::setSink(nullptr);
  EXPECT_EQ(out.str(), "Plaque id:25 idH:7\ncolour wall: {no colour} 100%\n\n");
}

TEST(SocialClient, RecordsTheFirstInitialisationOnly) {
  SocialClient social({.appId = "1234567890"});
  EXPECT_FALSE(social.initialized());
  EXPECT_TRUE(social.initialize("en_US"));
  // The refused call changes neither app id nor locale, so "en_US" stays recorded, but it still
  // counts in initializeCalls(), which is why that reads 2.
  EXPECT_FALSE(social.initialize("fr_FR"));  // a level reload calls it again
  EXPECT_TRUE(social.initialized());
  EXPECT_EQ(social.initialization().appId, "1234567890");
  EXPECT_EQ(social.initialization().locale, "en_US");
  EXPECT_EQ(social.initializeCalls(), 2);
}

TEST(SocialClient, AppIdIsEmptyUnlessConfigured) {
  SocialClient social;
  EXPECT_EQ(social.appId(), "");
  // A missing app id does not make initialisation fail; the empty id is simply what gets recorded.
  EXPECT_TRUE(social.initialize("en_US"));
  EXPECT_EQ(social.initialization().appId, "");
}

TEST(Display, HeadlessScreenIsVirtualPortraitAndResolutionIsStored) {
  Display d;
  EXPECT_EQ(d.screenResolution(), (Resolution{432, 936}));
  EXPECT_EQ(d.resolution(), d.screenResolution());
  // Taken before both setters below: together they raise the version by exactly one, so changing
  // the screen size and then the resolution must not count twice.
  const auto v0 = d.resolutionVersion();
  // 80 % of a 1080 x 2340 phone, as the game computes it.
  d.setScreenResolution({1080, 2340});
  EXPECT_EQ(d.screenResolution(), (Resolution{1080, 2340}));
  // 1080 * 0.8 = 864 and 2340 * 0.8 = 1872.
  EXPECT_TRUE(d.setResolution(864, 1872, true));
  EXPECT_EQ(d.resolution(), (Resolution{864, 1872}));
  EXPECT_TRUE(d.fullScreen());
  EXPECT_EQ(d.resolutionVersion(), v0 + 1);
}

TEST(Display, RefusesSizesBelowOnePixel) {
  test::LogCapture log;
  Display d;
  EXPECT_TRUE(d.setResolution(1, 1, true));  // the store's "not yet set" default is a real size
  // Read after the accepted 1 x 1 call, so the check below shows that refused sizes leave the
  // version alone as well as the resolution.
  const auto v = d.resolutionVersion();
  // One bad side is enough to refuse the pair: here the width is zero, next the height is
  // negative. Each refusal logs one line, hence the count of 2.
  EXPECT_FALSE(d.setResolution(0, 936, false));
  EXPECT_FALSE(d.setResolution(432, -5, false));
  EXPECT_EQ(d.resolution(), (Resolution{1, 1}));
  EXPECT_EQ(d.resolutionVersion(), v);
  EXPECT_EQ(log.lines(), 2);
  // An unusable screen size falls back to the virtual portrait screen instead of being stored.
  d.setScreenResolution({0, 0});
  EXPECT_EQ(d.screenResolution(), (Resolution{432, 936}));
}

TEST(Display, DateTimeTextHasTheDefaultForm) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so month 11 prints as 12 and month 0 further
  // down prints as 01.
  t.tm_year = 2020 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  EXPECT_EQ(Display::formatDateTime(t), "12/31/2020 23:59:59");
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  EXPECT_EQ(Display::formatDateTime(t), "01/02/2020 03:04:05");  // fixed width, 24-hour clock
  const std::string now = Display().localDateTimeText();
  // The clock moves, so only the shape is checked: 10 characters of date, a space at index 10 and
  // 8 of time make 19.
  EXPECT_EQ(now.size(), 19u) << now;
  EXPECT_EQ(now[2], '/');
  EXPECT_EQ(now[10], ' ');
}

TEST(Display, ScreenshotRequestsQueueUntilTaken) {
  // Relative request paths are resolved under this root, while an absolute path comes back
  // unchanged.
  Display d({.screenshotRoot = "/data/shots"});
  d.requestScreenshot("Recordings/quillfen-12-31-202023-59-59.png");
  d.requestScreenshot("/abs/one.png");
  ASSERT_EQ(d.pendingScreenshots().size(), 2u);
  // Taking hands over the requests in the order they were made and empties the queue, so a second
  // take gets nothing.
  const auto taken = d.takeScreenshotRequests();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], std::filesystem::path("/data/shots/Recordings/quillfen-12-31-202023-59-59.png"));
  EXPECT_EQ(taken[1], std::filesystem::path("/abs/one.png"));
  EXPECT_TRUE(d.pendingScreenshots().empty());
  EXPECT_TRUE(d.takeScreenshotRequests().empty());
}

TEST(Display, UnservedRequestsAreDroppedAtTheEndOfTheFrameWithOneWarning) {
  test::LogCapture log;
  Engine engine;
  Display& d = engine.addModule<Display>();
  d.requestScreenshot("a.png");
  // Nothing takes the request during this step, so the end of the frame discards it.
  engine.step(1.0f / 60);
  EXPECT_TRUE(d.pendingScreenshots().empty());
  d.requestScreenshot("b.png");
  engine.step(1.0f / 60);
  EXPECT_TRUE(d.pendingScreenshots().empty());
  // Two requests were dropped in two frames, yet only the first, a.png, is reported.
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_NE(log.text().find("a.png"), std::string::npos);
}

// The services as a level start uses them: found through the engine by a behaviour's awake().
TEST(Services, BehavioursReachThemThroughTheEngine) {
  // Reads the saved level, then reports it to analytics and starts the social client. The module
  // pointers are used unchecked, so all three services must be added to the engine before the
  // scene with this behaviour loads.
  struct LevelStart : Behaviour {
    int level = 0;
    void awake() override {
      level = engine().module<SettingsStore>()->getInt("CurrentLevelIndex", 1);
      auto* analytics = engine().module<AnalyticsClient>();
      analytics->initialize();
      analytics->addProgressionEvent(ProgressionStatus::Start, "lvl", std::to_string(level));
      engine().module<SocialClient>()->initialize("en_US");
    }
  };
  // Declared before the world so that it is destroyed after it: the modules' files live in this
  // folder.
  test::TempFolder dir;
  {
    auto store = SettingsStore::open(dir / SettingsStore::kFileName);
    ASSERT_TRUE(store.ok());
    // 7 differs from the default of 1 that awake() passes, so seeing it later proves the value
    // came from the file.
    store->setInt("CurrentLevelIndex", 7);
  }
  test::TestWorld w;
  w.engine.addModule<SettingsStore>(SettingsStore::openOrRecover(dir / SettingsStore::kFileName));
  auto& analytics = w.engine.addModule<AnalyticsClient>(AnalyticsDesc{.outboxFile = dir / AnalyticsClient::kFileName});
  auto& social = w.engine.addModule<SocialClient>(SocialDesc{.appId = "from-settings"});
  Ref<LevelStart> start;
  w.load([&](Scene& s) { start = s.createObject("GameManager").addComponent<LevelStart>(); });
  w.step(2);
  EXPECT_EQ(start->level, 7);
  // Two steps but a single event: awake() ran once.
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_EQ(analytics.events()[0].level, "7");
  EXPECT_EQ(social.initialization().appId, "from-settings");
}

}  // namespace
}  // namespace qf
