// The settings store when the world around it goes wrong: bad entries among good ones, a file of
// another definition, saves that cannot be made (a lock held elsewhere, a full disk), the file
// or its folder removed while the game runs, and a second session on the same store.

#if defined(__linux__)
#include <sys/mount.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/Engine.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/SettingsStore.h"
#include "tests/engine/services/TempFolder.h"
#include "support/WebLimits.h"

namespace qf {
namespace {

using test::LogCapture;
using test::TempFolder;
namespace fs = std::filesystem;

// A valid store file holding NbDiams 5000 and CurrentLevelIndex 7, closed.
void makeStore(const fs::path& file) {
  auto s = SettingsStore::open(file);
  ASSERT_TRUE(s.ok()) << s.error();
  s->setInt("NbDiams", 5000);
  s->setInt("CurrentLevelIndex", 7);
}

void execSql(const fs::path& file, const std::string& sql) {
  SQLite::Database db(file, SQLite::OPEN_READWRITE);
  db.exec(sql);
}

// The values in the file itself, read by another connection.
std::optional<std::int64_t> intInFile(const fs::path& file, const std::string& key) {
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT value FROM settings WHERE key = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getInt64();
}

bool hasBrokenFile(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find("broken") != std::string::npos) return true;
  return false;
}

// ---- one bad entry costs only its key ----------------------------------------------------

// An entry "k" written by anything (a tool, an older game), beside good ones.
struct RowCase {
  const char* name;
  int kind;
  const char* sqlValue;
  // What it reads as with its own kind; all empty: it is not a value and reads as the default.
  std::optional<std::int32_t> asInt{};
  std::optional<float> asFloat{};
  std::optional<std::string> asText{};
};

class SettingsRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(SettingsRows, ABadEntryReadsAsItsDefaultAndTheOthersAreKept) {
  const RowCase& c = GetParam();
  TempFolder dir;
  const auto file = dir / "settings.db";
  makeStore(file);
  execSql(file, "INSERT INTO settings (key, kind, value) VALUES ('k', " + std::to_string(c.kind) + ", " + c.sqlValue + ")");
  const bool bad = !c.asInt && !c.asFloat && !c.asText;

  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_TRUE(store.movedAside().empty());
  EXPECT_FALSE(hasBrokenFile(dir.path()));
  EXPECT_EQ(store.getInt("NbDiams", 0), 5000);
  EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 7);
  EXPECT_EQ(store.getInt("k", -77), c.asInt.value_or(-77));
  EXPECT_EQ(store.getFloat("k", -7.5f), c.asFloat.value_or(-7.5f));
  EXPECT_EQ(store.getString("k", "dflt"), c.asText.value_or("dflt"));
  EXPECT_EQ(store.get(IntSetting{.key = "k", .fallback = -3}), c.asInt.value_or(-3));
  // One line: the bad entry at the start, or the typed read of a good entry of another kind.
  EXPECT_EQ(log.lines(), c.asInt ? 0 : 1) << log.text();
  if (bad) {
    EXPECT_NE(log.text().find("\"k\""), std::string::npos) << log.text();
  }

  // Written again, the key holds a value like any other.
  EXPECT_TRUE(store.setInt("k", 3));
  auto reopened = SettingsStore::open(file);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened->getInt("k", 0), 3);
  EXPECT_EQ(reopened->getInt("NbDiams", 0), 5000);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SettingsRows,
    ::testing::Values(RowCase{"TextInAnInt", 0, "'abc'"}, RowCase{"NumericTextInAnInt", 0, "'12'"},
                      RowCase{"BytesInAnInt", 0, "x'0102'"}, RowCase{"HugeNumberInAnInt", 0, "1e300"},
                      RowCase{"FractionInAnInt", 0, "2.5"}, RowCase{"BeyondThirtyTwoBits", 0, "1099511627776"},
                      RowCase{"JustBelowThirtyTwoBits", 0, "-2147483649"},
                      RowCase{"SmallestInt", 0, "-2147483648", INT_MIN},
                      RowCase{"TextInAFloat", 1, "'0.5'"}, RowCase{"InfiniteFloat", 1, "9e999"},
                      RowCase{"BeyondFloatRange", 1, "1e300"}, RowCase{"WholeNumberInAFloat", 1, "3", {}, 3.0f},
                      RowCase{"BytesInAText", 2, "x'00'"}, RowCase{"NumberInAText", 2, "12"},
                      RowCase{"EmptyText", 2, "''", {}, {}, ""}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(SettingsRows, ManyBadEntriesAreOneWarning) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  makeStore(file);
  execSql(file,
          "INSERT INTO settings VALUES ('BestScore', 0, 'lots'), ('PercentLevelup', 1, x'ff'), "
          "('PowerStatBonus', 0, 1e300)");
  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_EQ(store.getInt("NbDiams", 0), 5000);
  EXPECT_EQ(store.get(IntSetting{.key = "PowerStatBonus", .fallback = 800}), 800);
  EXPECT_EQ(log.lines(), 1) << "a bad entry is told once: " << log.text();
}

// ---- one rule for a setting: kind, range, default ----------------------------------------

constexpr IntSetting kLevel{.key = "level", .fallback = 1, .min = 1, .max = 100};
constexpr FloatSetting kBar{.key = "bar", .fallback = 0.0f, .min = 0.0f, .max = 1.1f};

struct RuleCase {
  const char* name;
  const char* sql;  // the entries of the file
  std::int32_t level;
  float bar;
  bool warned;
};

class SettingRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SettingRule, EveryEntryReadsByItsKindRangeAndDefault) {
  const RuleCase& c = GetParam();
  TempFolder dir;
  const auto file = dir / "settings.db";
  makeStore(file);
  if (*c.sql) execSql(file, std::string("INSERT INTO settings VALUES ") + c.sql);
  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(store.get(kLevel), c.level);
    EXPECT_EQ(store.get(kBar), c.bar);
  }
  EXPECT_EQ(log.lines() > 0, c.warned) << log.text();
  EXPECT_LE(log.lines(), 2) << "once per key, however often it is read: " << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingRule,
    ::testing::Values(RuleCase{"Missing", "", 1, 0.0f, false},
                      RuleCase{"InRange", "('level', 0, 42), ('bar', 1, 0.5)", 42, 0.5f, false},
                      RuleCase{"AtTheBounds", "('level', 0, 100), ('bar', 1, 1.1)", 100, 1.1f, false},
                      RuleCase{"Negative", "('level', 0, -5), ('bar', 1, -1.0)", 1, 0.0f, true},
                      RuleCase{"AboveTheRange", "('level', 0, 2147483647), ('bar', 1, 5.0)", 100, 1.1f, true},
                      RuleCase{"SmallestInt", "('level', 0, -2147483648)", 1, 0.0f, true},
                      RuleCase{"OtherKinds", "('level', 1, 42.0), ('bar', 0, 1)", 1, 0.0f, true},
                      RuleCase{"Text", "('level', 2, '42'), ('bar', 2, '0.5')", 1, 0.0f, true}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(SettingRule, WritesKeepToTheRange) {
  TempFolder dir;
  SettingsStore store = SettingsStore::openOrRecover(dir / "settings.db");
  store.set(kLevel, -9);
  EXPECT_EQ(store.getInt("level", 0), 1);
  store.set(kLevel, INT_MAX);
  EXPECT_EQ(store.getInt("level", 0), 100);
  store.set(kBar, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store.getFloat("bar", -1.0f), 0.0f);
  store.set(kBar, std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.getFloat("bar", -1.0f), 1.1f);
  // A store in memory holds what the program itself put there (a tool's level number).
  SettingsStore memory = SettingsStore::inMemory();
  memory.setInt("level", -7);
  EXPECT_EQ(memory.get(kLevel), -7);
}

// ---- a file that is not ours -------------------------------------------------------------

// A table that takes writes but keeps something else, or a trigger that refuses some: refused
// like damage, kept aside, and a fresh store used.
struct DefinitionCase {
  const char* name;
  const char* sql;  // run on a valid store
};

class SettingsDefinition : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(SettingsDefinition, AStoreOfAnotherDefinitionIsKeptAsideAndAFreshOneUsed) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  makeStore(file);
  execSql(file, GetParam().sql);
  auto strict = SettingsStore::open(file);
  ASSERT_FALSE(strict.ok());
  EXPECT_NE(strict.error().find("another definition"), std::string::npos) << strict.error();

  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_EQ(log.lines(), 1) << log.text();
  ASSERT_FALSE(store.movedAside().empty());
  EXPECT_TRUE(store.setInt("NbDiams", 12));
  auto reopened = SettingsStore::open(file);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened->getInt("NbDiams", 0), 12);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsDefinition,
    ::testing::Values(
        DefinitionCase{"TriggerRefusingAKey",
                       "CREATE TRIGGER keep BEFORE UPDATE ON settings WHEN new.key = 'NbDiams' "
                       "BEGIN SELECT RAISE(ABORT, 'no'); END"},
        DefinitionCase{"TriggerRewritingValues",
                       "CREATE TRIGGER zero AFTER INSERT ON settings BEGIN UPDATE settings SET value = 0; END"},
        DefinitionCase{"TableWithoutItsKey",
                       "DROP TABLE settings; CREATE TABLE settings (key TEXT, kind INTEGER, value)"},
        DefinitionCase{"ExtraView", "CREATE VIEW v AS SELECT * FROM settings"},
        DefinitionCase{"ExtraTable", "CREATE TABLE notes (x)"}),
    [](const ::testing::TestParamInfo<DefinitionCase>& info) { return std::string(info.param.name); });

// ---- saves that cannot be made now -------------------------------------------------------

// Another program holds the file's write lock, as a backup tool or a database browser may.
class HeldStore : public ::testing::Test {
 protected:
  void SetUp() override {
    makeStore(file);
    store.emplace(SettingsStore::openOrRecover(file));
  }
  void hold() {
    other = std::make_unique<SQLite::Database>(file, SQLite::OPEN_READWRITE);
    other->exec("BEGIN IMMEDIATE");
  }
  void release() {
    other->exec("ROLLBACK");
    other.reset();
  }
  TempFolder dir;
  fs::path file = dir / "settings.db";
  std::optional<SettingsStore> store;
  std::unique_ptr<SQLite::Database> other;
};

// The popup's results: level, best score, diamonds. Held by another program at the commit, none
// reaches the file, the session plays on with all of them, warns once, and saves them together
// once the file is free again.
TEST_F(HeldStore, ATransactionThatCannotBeSavedWritesNoneAndIsSavedWholeLater) {
  LogCapture log;
  hold();
  {
    SettingsStore::Transaction results(*store);
    store->setInt("CurrentLevelIndex", 8);
    store->setInt("BestScore", 900);
    store->setInt("NbDiams", 5900);
    EXPECT_FALSE(results.commit());
  }
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_EQ(store->getInt("CurrentLevelIndex", 1), 8) << "the session plays on with its results";
  EXPECT_EQ(store->getInt("NbDiams", 0), 5900);
  EXPECT_FALSE(store->saved());
  // Another write meanwhile fails too, and says nothing more.
  EXPECT_FALSE(store->setInt("soundMuted", 1));
  EXPECT_EQ(log.lines(), 1) << log.text();
  release();
  EXPECT_EQ(intInFile(file, "CurrentLevelIndex"), 7) << "none of the results reached the file";
  EXPECT_EQ(intInFile(file, "NbDiams"), 5000);
  EXPECT_EQ(intInFile(file, "BestScore"), std::nullopt);

  EXPECT_TRUE(store->save());
  EXPECT_TRUE(store->saved());
  EXPECT_EQ(intInFile(file, "CurrentLevelIndex"), 8);
  EXPECT_EQ(intInFile(file, "BestScore"), 900);
  EXPECT_EQ(intInFile(file, "NbDiams"), 5900);
  EXPECT_EQ(intInFile(file, "soundMuted"), 1);
}

// The frame hook retries on its own: a game that writes nothing more still saves.
TEST_F(HeldStore, TheFrameHookSavesOnceTheFileIsFree) {
  LogCapture log;
  hold();
  EXPECT_FALSE(store->setInt("NbDiams", 6000));
  release();
  Engine engine(EngineDesc{.headless = true});
  store->endFrame(engine);
  EXPECT_TRUE(store->saved());
  EXPECT_EQ(intInFile(file, "NbDiams"), 6000);
}

TEST_F(HeldStore, ATransactionNotCommittedIsUndoneInMemoryToo) {
  {
    SettingsStore::Transaction t(*store);
    store->setInt("NbDiams", 1);
    store->deleteKey("CurrentLevelIndex");
    store->setInt("fresh", 2);
  }
  EXPECT_EQ(store->getInt("NbDiams", 0), 5000);
  EXPECT_EQ(store->getInt("CurrentLevelIndex", 0), 7);
  EXPECT_FALSE(store->hasKey("fresh"));
  EXPECT_TRUE(store->save());
  EXPECT_EQ(intInFile(file, "NbDiams"), 5000);
  EXPECT_EQ(intInFile(file, "fresh"), std::nullopt);
}

// A lock held at the start: what has been committed is read, the uncommitted is not, and the
// session plays from the player's level, not from level 1.
TEST(SettingsLockedAtStart, ReadsWhatHasBeenCommitted) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  makeStore(file);
  {
    // Committed into the log and left there, as by a game killed before its checkpoint.
    SQLite::Database writer(file, SQLite::OPEN_READWRITE);
    sqlite3_db_config(writer.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    writer.exec("UPDATE settings SET value = 12 WHERE key = 'CurrentLevelIndex'");
    writer.exec("UPDATE settings SET value = 4000 WHERE key = 'NbDiams'");
  }
  SQLite::Database other(file, SQLite::OPEN_READWRITE);
  other.exec("PRAGMA locking_mode = EXCLUSIVE");
  other.exec("BEGIN EXCLUSIVE");
  other.exec("UPDATE settings SET value = 1 WHERE key = 'NbDiams'");  // not committed
  ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);

  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 12);
  EXPECT_EQ(store.getInt("NbDiams", 0), 4000);
  EXPECT_TRUE(store.movedAside().empty());
}

// ---- the file or its folder removed while the game runs ----------------------------------

TEST(SettingsVanished, ARemovedFileIsWrittenAgainWithEveryValue) {
  TempFolder dir;
  const auto folder = dir / "data";
  const auto file = folder / "settings.db";
  makeStore(file);
  auto opened = SettingsStore::openForSession(file);
  ASSERT_TRUE(opened.ok()) << opened.error();
  SettingsStore& store = opened.value();
  store.setInt("BestScore", 321);

  LogCapture log;
  // The whole folder, with no write after it: the next look (the frame hook's) makes it again.
  fs::remove_all(folder);
  EXPECT_FALSE(store.saved() && fs::exists(file)) << "nothing is there until the store looks";
  EXPECT_TRUE(store.save());
  EXPECT_EQ(intInFile(file, "NbDiams"), 5000);
  EXPECT_EQ(intInFile(file, "CurrentLevelIndex"), 7);
  EXPECT_EQ(intInFile(file, "BestScore"), 321);
  EXPECT_TRUE(fs::exists(file.string() + ".lock")) << "the session lock is taken again";

  // Only the file, then a write: the write brings everything with it.
  fs::remove(file);
  fs::remove(file.string() + "-wal");
  EXPECT_TRUE(store.setInt("NbDiams", 5100)) << log.text();
  EXPECT_EQ(intInFile(file, "NbDiams"), 5100);
  EXPECT_EQ(intInFile(file, "CurrentLevelIndex"), 7);
  EXPECT_EQ(intInFile(file, "BestScore"), 321);
  const std::string text = log.text();
  int told = 0;
  for (auto at = text.find("was removed"); at != std::string::npos; at = text.find("was removed", at + 1)) ++told;
  EXPECT_EQ(told, 2) << "each removal is told once: " << text;
}

// ---- a full disk ---------------------------------------------------------------------------

// A tmpfs mount is Linux's own (the web build's file system has none).
#if defined(__linux__)
// A small tmpfs of our own, mounted over a temp folder (root with mount rights only).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0)
      mounted_ = true;
    else
      why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const std::string& why() const { return why_; }

  /// Writes a filler file until the disk is full.
  void fill() {
    std::ofstream out(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
  }
  void makeRoom() { fs::remove(at_ / "filler"); }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

TEST(SettingsFullDisk, AFullDiskIsNotDamageThePlayerPlaysOnAndTheStoreSavesOnceThereIsRoom) {
  TempFolder dir;
  SmallDisk disk(dir.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << "); needs root with mount rights";
  const auto file = dir / "settings.db";
  makeStore(file);

  // Full at the start: the store is read, never set aside, and the session says so once.
  disk.fill();
  LogCapture log;
  {
    SettingsStore store = SettingsStore::openOrRecover(file);
    EXPECT_TRUE(store.movedAside().empty());
    EXPECT_FALSE(hasBrokenFile(dir.path()));
    EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 7);
    EXPECT_EQ(store.getInt("NbDiams", 0), 5000);
    {
      SettingsStore::Transaction results(store);
      store.setInt("CurrentLevelIndex", 8);
      store.setInt("NbDiams", 5600);
      EXPECT_FALSE(results.commit());
    }
    EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 8) << "the next level is played, not the same one again";
    EXPECT_EQ(log.lines(), 1) << log.text();

    disk.makeRoom();
    EXPECT_TRUE(store.save());

    // Full during play: the same.
    disk.fill();
    EXPECT_FALSE(store.setInt("NbDiams", 6200));
    EXPECT_EQ(store.getInt("NbDiams", 0), 6200);
    disk.makeRoom();
    EXPECT_TRUE(store.setInt("CurrentLevelIndex", 9));
  }
  auto reopened = SettingsStore::open(file);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened->getInt("CurrentLevelIndex", 1), 9);
  EXPECT_EQ(reopened->getInt("NbDiams", 0), 6200);
  EXPECT_FALSE(hasBrokenFile(dir.path()));
}

// The analytics outbox on a full disk is kept where it is (never set aside as broken), and this
// session's events go on in memory: the outbox never stands in the game's way.
TEST(SettingsFullDisk, TheOutboxIsKeptAndItsEventsGoOnInMemory) {
  TempFolder dir;
  SmallDisk disk(dir.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << "); needs root with mount rights";
  const auto outbox = dir / "analytics.db";
  {
    AnalyticsClient earlier(AnalyticsDesc{.outboxFile = outbox});
    earlier.initialize();
    ASSERT_TRUE(earlier.addProgressionEvent(ProgressionStatus::Start, "lvl", "4"));
  }
  disk.fill();
  LogCapture log;
  AnalyticsClient client(AnalyticsDesc{.outboxFile = outbox});
  client.initialize();
  EXPECT_TRUE(client.addProgressionEvent(ProgressionStatus::Complete, "lvl", "4", 120));
  EXPECT_FALSE(hasBrokenFile(dir.path())) << log.text();
  const auto events = client.events();
  ASSERT_EQ(events.size(), 2u) << "the earlier events are read, this session's kept";
  EXPECT_EQ(events.back().status, ProgressionStatus::Complete);
  EXPECT_LE(log.lines(), 1) << log.text();
}
#endif  // __linux__

// ---- one store, one session ----------------------------------------------------------------

TEST(SettingsSession, ASecondProcessOnTheSameStoreIsRefusedUntilTheFirstEnds) {
  QF_SKIP_ON_WEB("it forks the first session");
  TempFolder dir;
  const auto file = dir / "settings.db";
  makeStore(file);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    auto s = SettingsStore::openForSession(file);
    if (!s.ok()) _exit(3);
    s->setInt("NbDiams", 5500);
    const char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(4);
    pause();  // plays until killed
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  auto second = SettingsStore::openForSession(file);
  EXPECT_FALSE(second.ok());
  if (!second.ok()) {
    EXPECT_NE(second.error().find("in use by another session"), std::string::npos) << second.error();
    EXPECT_NE(second.error().find(std::to_string(first)), std::string::npos) << second.error();
  }

  // Killed, the first session leaves no lock behind.
  kill(first, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  auto after = SettingsStore::openForSession(file);
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(after->getInt("NbDiams", 0), 5500);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace qf
