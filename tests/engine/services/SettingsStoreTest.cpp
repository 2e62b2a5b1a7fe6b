#include "engine/services/SettingsStore.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "tests/engine/services/TempFolder.h"
#include "support/CaseName.h"
#include "support/WebLimits.h"

namespace qf {
namespace {

using test::LogCapture;
using test::TempFolder;

// What each kind of read gives for a key written with one kind: the written value for the same
// kind, the caller's default for any other kind.
struct TypedCase {
  const char* name;
  std::function<void(SettingsStore&)> write;
  std::optional<std::int32_t> asInt;
  std::optional<float> asFloat;
  std::optional<std::string> asText;
};

class SettingsTypedReads : public ::testing::TestWithParam<TypedCase> {};

TEST_P(SettingsTypedReads, ReadGivesValueOnlyForTheKindWritten) {
  const TypedCase& c = GetParam();
  SettingsStore store = SettingsStore::inMemory();
  c.write(store);
  ASSERT_TRUE(store.hasKey("k"));
  EXPECT_EQ(store.getInt("k", -77), c.asInt.value_or(-77));
  const float f = store.getFloat("k", -7.5f);
  const float expectedF = c.asFloat.value_or(-7.5f);
  EXPECT_EQ(std::signbit(f), std::signbit(expectedF));
  EXPECT_EQ(f, expectedF);
  EXPECT_EQ(store.getString("k", "dflt"), c.asText.value_or("dflt"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsTypedReads,
    ::testing::Values(
        TypedCase{"Int", [](SettingsStore& s) { s.setInt("k", 1872); }, 1872, {}, {}},
        TypedCase{"IntMin", [](SettingsStore& s) { s.setInt("k", INT32_MIN); }, INT32_MIN, {}, {}},
        TypedCase{"IntMax", [](SettingsStore& s) { s.setInt("k", INT32_MAX); }, INT32_MAX, {}, {}},
        // 0.1f has no short binary form: the float must come back bit for bit.
        TypedCase{"Float", [](SettingsStore& s) { s.setFloat("k", 0.1f); }, {}, 0.1f, {}},
        TypedCase{"FloatAboveOne", [](SettingsStore& s) { s.setFloat("k", 1.0000001f); }, {}, 1.0000001f, {}},
        TypedCase{"FloatNegZero", [](SettingsStore& s) { s.setFloat("k", -0.0f); }, {}, -0.0f, {}},
        TypedCase{"FloatTiny", [](SettingsStore& s) { s.setFloat("k", std::numeric_limits<float>::denorm_min()); },
                  {}, std::numeric_limits<float>::denorm_min(), {}},
        TypedCase{"Text", [](SettingsStore& s) { s.setString("k", "12;40;7"); }, {}, {}, "12;40;7"},
        // A text that looks like a number is still text.
        TypedCase{"NumericText", [](SettingsStore& s) { s.setString("k", "5"); }, {}, {}, "5"},
        TypedCase{"EmptyText", [](SettingsStore& s) { s.setString("k", ""); }, {}, {}, ""},
        TypedCase{"QuoteText", [](SettingsStore& s) { s.setString("k", "'); DROP TABLE settings; --"); }, {}, {},
                  "'); DROP TABLE settings; --"},
        TypedCase{"FloatThenInt", [](SettingsStore& s) { s.setFloat("k", 2.5f); s.setInt("k", 3); }, 3, {}, {}},
        TypedCase{"IntThenText", [](SettingsStore& s) { s.setInt("k", 3); s.setString("k", "x"); }, {}, {}, "x"}),
    qf::test::CaseName{});

TEST(SettingsStore, MissingAndDeletedKeysGiveDefaults) {
  SettingsStore store = SettingsStore::inMemory();
  EXPECT_FALSE(store.hasKey("height"));
  EXPECT_EQ(store.getInt("height", 1), 1);
  EXPECT_EQ(store.getFloat("PercentLevelup", 0.0f), 0.0f);
  EXPECT_EQ(store.getString("listDiams"), "");

  EXPECT_TRUE(store.setInt("height", 1872));
  EXPECT_TRUE(store.setInt("width", 864));
  EXPECT_TRUE(store.deleteKey("height"));
  EXPECT_FALSE(store.hasKey("height"));
  EXPECT_EQ(store.getInt("height", 1), 1);
  EXPECT_EQ(store.getInt("width", 1), 864);  // only the one key goes
  EXPECT_TRUE(store.deleteKey("never-written"));
}

TEST(SettingsStore, KeysAreExactAndCaseSensitive) {
  SettingsStore store = SettingsStore::inMemory();
  store.setInt("NbDiams", 5);
  EXPECT_EQ(store.getInt("nbdiams", -1), -1);
  EXPECT_EQ(store.getInt("NbDiams ", -1), -1);
  store.setString("'; DELETE FROM settings; --", "v");
  EXPECT_EQ(store.getInt("NbDiams", -1), 5);
  EXPECT_EQ(store.getString("'; DELETE FROM settings; --"), "v");
}

TEST(SettingsStore, ValuesOutliveTheStoreObject) {
  TempFolder dir;
  const auto file = dir / "data" / "settings.db";  // the folder is made on open
  {
    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_TRUE(store->persistent());
    store->setInt("CurrentLevelIndex", 4);
    store->setFloat("PercentLevelup", 0.3f);
    store->setString("listMalus", "3;9");
  }
  auto again = SettingsStore::open(file);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->getInt("CurrentLevelIndex", 1), 4);
  EXPECT_EQ(again->getFloat("PercentLevelup", 0.0f), 0.3f);
  EXPECT_EQ(again->getString("listMalus"), "3;9");
  // Moved into an engine-style owner, it keeps working.
  SettingsStore moved = std::move(again.value());
  EXPECT_EQ(moved.getInt("CurrentLevelIndex", 1), 4);
}

// A committed write is in the file itself, visible to a second connection at once (another
// process, or the same game after a crash), without closing the store.
TEST(SettingsStore, EveryWriteIsCommittedBeforeTheCallReturns) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  auto store = SettingsStore::open(file);
  ASSERT_TRUE(store.ok()) << store.error();
  store->setInt("NbDiams", 1234);
  SQLite::Database reader(file, SQLite::OPEN_READONLY);
  EXPECT_EQ(reader.execAndGet("SELECT value FROM settings WHERE key = 'NbDiams'").getInt(), 1234);
  EXPECT_EQ(reader.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

// Ways a file at the store's place can be unusable. Each is kept byte for byte under a new name
// and a fresh, empty, persistent store takes its place, with one warning.
struct BadFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

class SettingsRecovery : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(SettingsRecovery, BadFileIsKeptAsideAndAFreshStoreUsed) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  GetParam().make(file);
  const std::string original = test::readBytes(file);

  // The strict open refuses and touches nothing.
  auto strict = SettingsStore::open(file);
  ASSERT_FALSE(strict.ok());
  EXPECT_NE(strict.error().find(file.string()), std::string::npos) << strict.error();
  EXPECT_TRUE(test::readBytes(file) == original) << "the refused file was changed";

  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_NE(log.text().find("warning"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find(file.string()), std::string::npos) << log.text();

  ASSERT_FALSE(store.movedAside().empty());
  EXPECT_EQ(store.movedAside().parent_path(), file.parent_path());
  EXPECT_NE(store.movedAside().filename().string().find("settings.db.broken-"), std::string::npos);
  EXPECT_TRUE(test::readBytes(store.movedAside()) == original) << "the kept file differs";
  EXPECT_TRUE(store.persistent());
  EXPECT_FALSE(store.hasKey("NbDiams"));
  EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 1);

  EXPECT_TRUE(store.setInt("NbDiams", 9));
  auto reopened = SettingsStore::open(file);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened->getInt("NbDiams", 0), 9);
}

void makeSqlite(const std::filesystem::path& file, const char* sql) {
  SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(sql);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, SettingsRecovery,
    ::testing::Values(
        BadFileCase{"GarbageBytes",
                    [](const auto& f) {
                      std::string bytes(8192, '\0');
                      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
                      test::writeBytes(f, bytes);
                    }},
        BadFileCase{"ShortText", [](const auto& f) { test::writeBytes(f, "not a database\n"); }},
        BadFileCase{"OtherDatabase",
                    [](const auto& f) { makeSqlite(f, "CREATE TABLE scores (name TEXT, points INT)"); }},
        BadFileCase{"OurIdOtherVersion",
                    [](const auto& f) {
                      makeSqlite(f,
                                 "CREATE TABLE settings (key TEXT PRIMARY KEY, kind INT, value);"
                                 "PRAGMA application_id = 1363571572; PRAGMA user_version = 7;");
                    }},
        BadFileCase{"OurIdNoTable",
                    [](const auto& f) {
                      makeSqlite(f,
                                 "CREATE TABLE other (x); PRAGMA application_id = 1363571572;"
                                 "PRAGMA user_version = 1;");
                    }},
        BadFileCase{"DamagedPages",
                    [](const auto& f) {
                      {
                        auto s = SettingsStore::open(f);
                        ASSERT_TRUE(s.ok());
                        for (int i = 0; i < 400; ++i)
                          s->setString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
                      }
                      // Checkpointed into the main file by the close; now scribble over the
                      // pages after the first.
                      std::string bytes = test::readBytes(f);
                      ASSERT_GT(bytes.size(), 16384u);
                      for (std::size_t i = 4096; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(0xA5);
                      test::writeBytes(f, bytes);
                    }}),
    qf::test::CaseName{});

// SQLite itself would delete the log of a main file shorter than one page (an empty file
// included), and that log may hold the only copy of the player's values.
TEST(SettingsStore, LogFilesOfABadStoreAreKeptWithIt) {
  for (const char* main : {"garbage", ""}) {
    SCOPED_TRACE(std::string("main file \"") + main + "\"");
    TempFolder dir;
    const auto file = dir / "settings.db";
    test::writeBytes(file, main);
    test::writeBytes(dir / "settings.db-wal", "stale log");
    LogCapture log;
    SettingsStore store = SettingsStore::openOrRecover(file);
    ASSERT_FALSE(store.movedAside().empty());
    EXPECT_TRUE(test::readBytes(store.movedAside()) == main);
    EXPECT_EQ(test::readBytes(store.movedAside().string() + "-wal"), "stale log");
    EXPECT_TRUE(store.setInt("a", 1));
    EXPECT_EQ(store.getInt("a", 0), 1);
  }
}

TEST(SettingsStore, SecondRecoveryInTheSameSecondKeepsBothFiles) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  LogCapture log;
  test::writeBytes(file, "first garbage");
  const auto first = SettingsStore::openOrRecover(file).movedAside();
  test::writeBytes(file, "second garbage");
  const auto second = SettingsStore::openOrRecover(file).movedAside();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(test::readBytes(first), "first garbage");
  EXPECT_EQ(test::readBytes(second), "second garbage");
}

// No folder can be made: the session plays on in memory with one warning, keeps trying, and
// saves everything once the folder can be made.
TEST(SettingsStore, NoUsableFolderPlaysOnInMemoryAndSavesOnceItCan) {
  TempFolder dir;
  test::writeBytes(dir / "blocker", "a file where the folder should be");
  const auto file = dir / "blocker" / "settings.db";
  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_TRUE(store.movedAside().empty());
  EXPECT_FALSE(store.setInt("CurrentLevelIndex", 2));
  EXPECT_TRUE(store.setInt("NbDiams", 40) == false && !store.saved());
  EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 2);
  EXPECT_EQ(test::readBytes(dir / "blocker"), "a file where the folder should be");
  EXPECT_EQ(log.lines(), 1) << log.text();

  std::filesystem::remove(dir / "blocker");
  EXPECT_TRUE(store.save());
  EXPECT_TRUE(store.saved());
  auto reopened = SettingsStore::open(file);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened->getInt("CurrentLevelIndex", 1), 2);
  EXPECT_EQ(reopened->getInt("NbDiams", 0), 40);
}

TEST(SettingsStore, CleanFileOpensWithoutWarningOrMove) {
  TempFolder dir;
  const auto file = dir / "settings.db";
  {
    auto s = SettingsStore::open(file);
    ASSERT_TRUE(s.ok());
    s->setInt("BestScore", 37);
  }
  LogCapture log;
  SettingsStore store = SettingsStore::openOrRecover(file);
  EXPECT_EQ(log.lines(), 0) << log.text();
  EXPECT_TRUE(store.movedAside().empty());
  EXPECT_EQ(store.getInt("BestScore", 0), 37);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// Runs the checks of a read-only store as a user the permissions apply to: as root (CI, this
// machine) the effective user is "nobody" meanwhile; root ignores file permissions.
class AsUnprivileged {
 public:
  AsUnprivileged() {
    if (geteuid() == 0) {
      dropped_ = setegid(65534) == 0 && seteuid(65534) == 0;
      EXPECT_TRUE(dropped_) << "cannot take the nobody user";
    }
  }
  ~AsUnprivileged() {
    if (dropped_) {
      EXPECT_EQ(seteuid(0), 0);
      EXPECT_EQ(setegid(0), 0);
    }
  }

 private:
  bool dropped_ = false;
};

struct StuckCase {
  const char* name;
  // Makes the store at `file` unwritable or busy; returns what holds it so (a lock) or nothing.
  std::function<std::shared_ptr<void>(const std::filesystem::path& file)> make;
  bool asUnprivileged;
};

class StuckStore : public ::testing::TestWithParam<StuckCase> {};

// A store that can be read is always read: the player keeps their level and diamonds, the
// session warns once that it cannot save and plays on with its writes in memory, and the file
// is never moved aside or changed while it cannot be written.
TEST_P(StuckStore, KeepsThePlayersProgressAndWarnsOnce) {
  const StuckCase& c = GetParam();
  if (c.asUnprivileged) QF_SKIP_ON_WEB("it takes another user, which the web has not");
  TempFolder dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const auto folder = dir / "data";
  const auto file = folder / "settings.db";
  {
    auto s = SettingsStore::open(file);
    ASSERT_TRUE(s.ok()) << s.error();
    s->setInt("CurrentLevelIndex", 7);
    s->setInt("NbDiams", 345);
  }
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  const std::string before = test::readBytes(file);
  const std::shared_ptr<void> holder = c.make(file);
  {
    std::optional<AsUnprivileged> user;
    if (c.asUnprivileged) user.emplace();
    LogCapture log;
    SettingsStore store = SettingsStore::openOrRecover(file);
    EXPECT_EQ(log.lines(), 1) << log.text();
    EXPECT_NE(log.text().find("keeps trying to save"), std::string::npos) << log.text();
    EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 7);
    EXPECT_EQ(store.getInt("NbDiams", 0), 345);
    EXPECT_TRUE(store.movedAside().empty());
    // Play goes on: writes are held in memory, and say nothing more.
    EXPECT_FALSE(store.setInt("CurrentLevelIndex", 8));
    EXPECT_EQ(store.getInt("CurrentLevelIndex", 1), 8);
    EXPECT_FALSE(store.saved());
    EXPECT_EQ(log.lines(), 1) << log.text();
  }
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(test::readBytes(file), before) << "the file was changed";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StuckStore,
    ::testing::Values(
        StuckCase{"ReadOnlyFile",
                  [](const std::filesystem::path& file) {
                    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
                    return std::shared_ptr<void>();
                  },
                  true},
        StuckCase{"ReadOnlyFolder",
                  [](const std::filesystem::path& file) {
                    using P = std::filesystem::perms;
                    std::filesystem::permissions(file, P::owner_read | P::owner_write | P::group_read | P::others_read);
                    std::filesystem::permissions(file.parent_path(), P::owner_read | P::owner_exec | P::group_read | P::group_exec |
                                                                         P::others_read | P::others_exec);
                    return std::shared_ptr<void>();
                  },
                  true},
        StuckCase{"LockedByAnotherProgram",
                  [](const std::filesystem::path& file) {
                    // Another connection holds the file's lock for the whole test (beyond the 2 s
                    // any open waits), as a second copy of the game or a backup tool may.
                    auto other = std::make_shared<SQLite::Database>(file, SQLite::OPEN_READWRITE);
                    other->exec("PRAGMA locking_mode = EXCLUSIVE");
                    other->exec("BEGIN EXCLUSIVE");
                    other->exec("UPDATE settings SET value = value WHERE key = 'NbDiams'");
                    return std::shared_ptr<void>(other);
                  },
                  false}),
    qf::test::CaseName{});

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// Values written in one transaction reach the file together: a process killed after staging
// them, before the commit, leaves every one at its old value; a commit makes them all durable.
TEST(SettingsTransaction, AllOrNothingEvenWhenTheProcessIsKilled) {
  QF_SKIP_ON_WEB("it forks the writer");
  TempFolder dir;
  const auto file = dir / "settings.db";
  {
    auto s = SettingsStore::open(file);
    ASSERT_TRUE(s.ok());
    s->setInt("CurrentLevelIndex", 4);
    s->setInt("NbDiams", 100);
  }
  for (const bool commit : {false, true}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto s = SettingsStore::open(file);
      if (!s.ok()) _exit(3);
      SettingsStore::Transaction results(s.value());
      s->setInt("CurrentLevelIndex", 5);
      s->setInt("NbDiams", 160);
      if (s->getInt("NbDiams", 0) != 160) _exit(4);  // the writer reads its own staged values
      if (commit && !results.commit()) _exit(5);
      kill(getpid(), SIGKILL);  // no destructor, no rollback: as a phone would kill the game
      _exit(6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before the kill: " << WEXITSTATUS(status);
    auto s = SettingsStore::open(file);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->getInt("CurrentLevelIndex", 0), commit ? 5 : 4) << (commit ? "committed" : "killed before the commit");
    EXPECT_EQ(s->getInt("NbDiams", 0), commit ? 160 : 100);
  }
}

TEST(SettingsTransaction, ATransactionNotCommittedRollsBack) {
  SettingsStore store = SettingsStore::inMemory();
  store.setInt("NbDiams", 7);
  {
    SettingsStore::Transaction t(store);
    store.setInt("NbDiams", 8);
  }
  EXPECT_EQ(store.getInt("NbDiams", 0), 7);
  {
    SettingsStore::Transaction t(store);
    store.setInt("NbDiams", 9);
    EXPECT_TRUE(t.commit());
  }
  EXPECT_EQ(store.getInt("NbDiams", 0), 9);
  EXPECT_TRUE(store.setInt("NbDiams", 10)) << "writes outside a transaction commit alone again";
}

}  // namespace
}  // namespace qf
