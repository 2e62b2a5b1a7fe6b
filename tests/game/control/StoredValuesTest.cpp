// What a player's store file holds and what the level plays with: every key read by its kind,
// its range and its default, whatever wrote the file; and counts at the top of their range that
// stop there instead of turning negative.
#include <climits>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "game/common/SettingsKeys.h"
#include "game/control/GameWorld.h"
#include "tests/engine/services/TempFolder.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

// A store file with `entries` (SQL rows "(key, kind, value)") written by something else.
fs::path storeWith(const fs::path& folder, const std::string& entries) {
  const fs::path file = folder / "settings.db";
  { auto made = qf::SettingsStore::open(file); }
  if (!entries.empty()) {
    SQLite::Database db(file, SQLite::OPEN_READWRITE);
    db.exec("INSERT INTO settings (key, kind, value) VALUES " + entries);
  }
  return file;
}

struct StoredCase {
  const char* name;
  std::string entries;
  int level;
  int diamonds;
  float power;
  float bar;
};

class StoredValues : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValues, TheLevelPlaysWithSaneValues) {
  const StoredCase& c = GetParam();
  qf::test::TempFolder dir;
  GameWorld g({}, "test-app-id", storeWith(dir.path(), c.entries));
  g.load();
  g.step();
  EXPECT_EQ(GameManager::currentLevelIndex, c.level);
  EXPECT_EQ(g.gm().diams, c.diamonds);
  EXPECT_EQ(g.gm().powerStatBonus, c.power);
  EXPECT_EQ(g.gm().percentLevelup, c.bar);
  EXPECT_EQ(g.o.diamsText->text(), std::to_string(c.diamonds));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredValues,
    ::testing::Values(
        StoredCase{"FreshInstall", "", 1, 0, 800.0f, 0.0f},
        StoredCase{"Progress", "('CurrentLevelIndex', 0, 12), ('NbDiams', 0, 5000), ('PowerStatBonus', 0, 1400)", 12,
                   5000, 1400.0f, 0.0f},
        // One bad value costs its key only: the 5000 diamonds are played with.
        StoredCase{"LevelAsText", "('CurrentLevelIndex', 0, 'abc'), ('NbDiams', 0, 5000)", 1, 5000, 800.0f, 0.0f},
        StoredCase{"LevelAsBytes", "('CurrentLevelIndex', 0, x'07'), ('NbDiams', 0, 5000)", 1, 5000, 800.0f, 0.0f},
        StoredCase{"LevelBeyond32Bits", "('CurrentLevelIndex', 0, 4294967297)", 1, 0, 800.0f, 0.0f},
        StoredCase{"DiamondsHuge", "('CurrentLevelIndex', 0, 3), ('NbDiams', 0, 1e300)", 3, 0, 800.0f, 0.0f},
        StoredCase{"NegativeLevelAndDiamonds", "('CurrentLevelIndex', 0, -4), ('NbDiams', 0, -50)", 1, 0, 800.0f, 0.0f},
        StoredCase{"LevelZero", "('CurrentLevelIndex', 0, 0)", 1, 0, 800.0f, 0.0f},
        StoredCase{"PowerFarBelow", "('PowerStatBonus', 0, -1000000)", 1, 0, 800.0f, 0.0f},
        StoredCase{"PowerFarAbove", "('PowerStatBonus', 0, 2147483647)", 1, 0, 100000.0f, 0.0f},
        StoredCase{"PowerAsFloat", "('PowerStatBonus', 1, 1200.0)", 1, 0, 800.0f, 0.0f},
        StoredCase{"BarAboveFull", "('PercentLevelup', 1, 5.0)", 1, 0, 800.0f, 1.1f},
        StoredCase{"BarNegative", "('PercentLevelup', 1, -0.5)", 1, 0, 800.0f, 0.0f},
        StoredCase{"BarAsText", "('PercentLevelup', 2, '0.5')", 1, 0, 800.0f, 0.0f},
        StoredCase{"TopOfTheRange", "('CurrentLevelIndex', 0, 2147483647), ('NbDiams', 0, 2147483647)", INT_MAX,
                   INT_MAX, 800.0f, 0.0f}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// The last level there is, completed with diamonds near the top: the level plays again and the
// count stops at the largest int; nothing stored is ever negative.
TEST(StoredValues, CountsAtTheTopStopThere) {
  qf::test::TempFolder dir;
  GameWorld g({}, "test-app-id",
              storeWith(dir.path(), "('CurrentLevelIndex', 0, 2147483647), ('NbDiams', 0, 2147483000)"));
  g.load();
  g.step();
  for (int i = 0; i < 3; ++i) g.gm().addDiams();
  g.gm().multi = 5.0f;
  g.gm().score = 400;
  g.gm().startRoutine(g.gm().goScorePopup());
  g.step(200);
  EXPECT_EQ(g.store->get(SettingsKeys::CurrentLevelIndex), INT_MAX);
  EXPECT_EQ(g.store->get(SettingsKeys::NbDiams), INT_MAX);
  EXPECT_EQ(g.store->get(SettingsKeys::BestScore), 2000);
  EXPECT_EQ(g.gm().diams, INT_MAX) << "the counter too";
  g.gm().addDiams();
  EXPECT_EQ(g.gm().diams, INT_MAX);
}

}  // namespace
}  // namespace game_test
