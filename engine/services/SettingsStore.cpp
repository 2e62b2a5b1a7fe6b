#include "engine/services/SettingsStore.h"

#include <set>

#include <SQLiteCpp/SQLiteCpp.h>
#include <spdlog/spdlog.h>

#include "engine/services/SqliteFile.h"

namespace qf {
namespace {

// 'QFst' in the file header.
constexpr std::int32_t kSettingsAppId = 0x51467374;

const SqliteSchema& settingsSchema() {
  static const SqliteSchema schema{
      .applicationId = kSettingsAppId,
      .version = 1,
      .createSql = "CREATE TABLE settings ("
                   " key TEXT PRIMARY KEY NOT NULL,"
                   " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
                   " value NOT NULL) WITHOUT ROWID",
      .tables = {"settings"},
      .what = "settings store",
  };
  return schema;
}

}  // namespace

struct SettingsStore::Row {
  std::int64_t i = 0;
  double f = 0.0;
  std::string s;
};

SettingsStore::SettingsStore(std::unique_ptr<SQLite::Database> db, std::filesystem::path file, bool persistent)
    : db_(std::move(db)), file_(std::move(file)), persistent_(persistent) {}

SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

Result<SettingsStore> SettingsStore::open(const std::filesystem::path& file) {
  auto db = openSqliteFile(file, settingsSchema());
  if (!db) return Error{db.error()};
  return SettingsStore(std::move(db.value()), file, true);
}

SettingsStore SettingsStore::openOrRecover(const std::filesystem::path& file) {
  RecoveredSqliteFile r = openSqliteFileRecovering(file, settingsSchema());
  SettingsStore store(std::move(r.db), r.persistent ? file : std::filesystem::path(":memory:"), r.persistent);
  store.movedAside_ = std::move(r.movedAside);
  return store;
}

SettingsStore SettingsStore::inMemory() {
  auto db = openSqliteFile(":memory:", settingsSchema());
  QF_ASSERT(db.ok(), "an in-memory settings store must always open");
  return SettingsStore(std::move(db.value()), ":memory:", false);
}

void SettingsStore::reportFailure(std::string_view key, const char* action, const std::exception& e) const {
  // Once per key and action, so a broken disk does not flood the log.
  if (reported_.insert(std::string(action) + '\n' + std::string(key)).second)
    spdlog::warn("settings store {}: cannot {} \"{}\": {}", file_.string(), action, key, e.what());
}

bool SettingsStore::read(std::string_view key, Kind kind, Row& out) const {
  QF_ASSERT(db_ != nullptr, "use of a moved-from settings store");
  try {
    SQLite::Statement q(*db_, "SELECT kind, value FROM settings WHERE key = ?");
    q.bind(1, std::string(key));
    if (!q.executeStep()) return false;
    if (q.getColumn(0).getInt() != static_cast<int>(kind)) return false;
    const SQLite::Column v = q.getColumn(1);
    switch (kind) {
      case Kind::Int: out.i = v.getInt64(); break;
      case Kind::Float: out.f = v.getDouble(); break;
      case Kind::Text: out.s = v.getString(); break;
    }
    return true;
  } catch (const std::exception& e) {
    reportFailure(key, "read", e);
    return false;
  }
}

bool SettingsStore::write(std::string_view key, Kind kind, const auto& value) {
  QF_ASSERT(db_ != nullptr, "use of a moved-from settings store");
  try {
    // One autocommit statement: committed (and synced) when exec() returns.
    SQLite::Statement q(*db_,
                        "INSERT INTO settings (key, kind, value) VALUES (?, ?, ?) "
                        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    q.bind(1, std::string(key));
    q.bind(2, static_cast<int>(kind));
    q.bind(3, value);
    q.exec();
    return true;
  } catch (const std::exception& e) {
    reportFailure(key, "write", e);
    return false;
  }
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
  Row r;
  if (!read(key, Kind::Int, r)) return fallback;
  return static_cast<std::int32_t>(r.i);
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
  Row r;
  if (!read(key, Kind::Float, r)) return fallback;
  // Stored as the double of a float, so this gives back the float exactly.
  return static_cast<float>(r.f);
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
  Row r;
  if (!read(key, Kind::Text, r)) return std::string(fallback);
  return std::move(r.s);
}

bool SettingsStore::setInt(std::string_view key, std::int32_t value) { return write(key, Kind::Int, value); }

bool SettingsStore::setFloat(std::string_view key, float value) {
  return write(key, Kind::Float, static_cast<double>(value));
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
  return write(key, Kind::Text, std::string(value));
}

SettingsStore::Transaction::Transaction(SettingsStore& store) : store_(store) {
  QF_ASSERT(store.db_ != nullptr, "use of a moved-from settings store");
  QF_ASSERT(!store.inTransaction_, "one settings transaction at a time");
  try {
    store.db_->exec("BEGIN IMMEDIATE");
    open_ = true;
    store.inTransaction_ = true;
  } catch (const std::exception& e) {
    store.reportFailure("(transaction)", "begin", e);
  }
}

SettingsStore::Transaction::~Transaction() {
  if (!open_) return;
  try {
    store_.db_->exec("ROLLBACK");
  } catch (const std::exception& e) {
    store_.reportFailure("(transaction)", "roll back", e);
  }
  store_.inTransaction_ = false;
}

bool SettingsStore::Transaction::commit() {
  if (!open_) return false;
  open_ = false;
  store_.inTransaction_ = false;
  try {
    store_.db_->exec("COMMIT");
    return true;
  } catch (const std::exception& e) {
    store_.reportFailure("(transaction)", "commit", e);
    try {
      store_.db_->exec("ROLLBACK");
    } catch (const std::exception&) {
      // Already rolled back by SQLite.
    }
    return false;
  }
}

bool SettingsStore::hasKey(std::string_view key) const {
  QF_ASSERT(db_ != nullptr, "use of a moved-from settings store");
  try {
    SQLite::Statement q(*db_, "SELECT 1 FROM settings WHERE key = ?");
    q.bind(1, std::string(key));
    return q.executeStep();
  } catch (const std::exception& e) {
    reportFailure(key, "read", e);
    return false;
  }
}

bool SettingsStore::deleteKey(std::string_view key) {
  QF_ASSERT(db_ != nullptr, "use of a moved-from settings store");
  try {
    SQLite::Statement q(*db_, "DELETE FROM settings WHERE key = ?");
    q.bind(1, std::string(key));
    q.exec();
    return true;
  } catch (const std::exception& e) {
    reportFailure(key, "delete", e);
    return false;
  }
}

}  // namespace qf
