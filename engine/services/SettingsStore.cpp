#include "engine/services/SettingsStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "engine/core/Assert.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/SessionLock.h"
#include "engine/services/SqliteFile.h"
#include "engine/services/StoredValue.h"

namespace qf {
namespace fs = std::filesystem;

namespace {

// 'QFst' in the file header.
constexpr std::int32_t kSettingsAppId = 0x51467374;

// How often a failed save is retried, and the file looked for, between frames.
constexpr auto kRetryInterval = std::chrono::seconds(1);

const SqliteSchema& settingsSchema() {
  static const SqliteSchema schema{
      .applicationId = kSettingsAppId,
      .version = 1,
      .createSql = "CREATE TABLE settings ("
                   " key TEXT PRIMARY KEY NOT NULL,"
                   " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
                   " value NOT NULL) WITHOUT ROWID",
      .what = "settings store",
  };
  return schema;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino);
}

const char* kindName(std::size_t kind) {
  switch (kind) {
    case 0: return "a whole number";
    case 1: return "a number";
    default: return "text";
  }
}

}  // namespace

struct SettingsStore::State {
  std::map<std::string, StoredValue, std::less<>> values;
  // Keys whose value (or removal) the file does not hold yet.
  std::set<std::string, std::less<>> dirty;
  // The open transaction's keys with their values before it (nullopt: the key was missing).
  std::map<std::string, std::optional<StoredValue>, std::less<>> undo;
  bool inTransaction = false;

  fs::path file;
  fs::path movedAside;
  std::optional<SessionLock> lock;
  std::unique_ptr<SQLite::Database> db;  // null while the file cannot be written
  bool hasFile = false;
  bool readFile = false;      // the values came from the file, or the file was made by this store
  bool fileLost = false;      // the file vanished: the next save writes every value
  bool saveFailing = false;   // warned that saving fails; told again once it works
  std::optional<std::pair<std::uint64_t, std::uint64_t>> identity;  // of the file connected to
  std::chrono::steady_clock::time_point nextRetry{};
  std::set<std::string, std::less<>> warned;

  void warnOnce(const std::string& what, const std::string& line) {
    if (warned.insert(what).second) spdlog::warn("{}", line);
  }

  void loadRows(SQLite::Database& source) {
    values.clear();
    std::vector<std::string> bad;
    SQLite::Statement q(source, "SELECT key, kind, value FROM settings");
    while (q.executeStep()) {
      const std::string key = q.getColumn(0).getString();
      StoredValueRead read = readStoredValue(q.getColumn(1).getInt(), q.getColumn(2));
      if (read.value) {
        values.emplace(key, std::move(*read.value));
      } else {
        bad.push_back("\"" + key + "\": " + read.problem);
      }
    }
    if (bad.empty()) return;
    std::string list;
    for (std::size_t i = 0; i < bad.size() && i < 8; ++i) list += (i ? "; " : "") + bad[i];
    if (bad.size() > 8) list += "; ...";
    spdlog::warn("settings store {}: {} entr{} not a value of {} kind ({}); each reads as its default until written "
                 "again, the other values are used",
                 file.string(), bad.size(), bad.size() == 1 ? "y is" : "ies are", bad.size() == 1 ? "its" : "their",
                 list);
  }

  void saveFailed(const std::string& reason) {
    db.reset();  // the next attempt opens the file afresh
    if (saveFailing) return;
    saveFailing = true;
    spdlog::warn("settings store {}: cannot save now ({}); this session plays on with its values in memory and keeps "
                 "trying to save them",
                 file.string(), reason);
  }

  // The file at our path is the one our connection writes to (not removed, not replaced).
  [[nodiscard]] bool fileStillOurs() const { return !identity || fileIdentity(file) == identity; }

  bool connect() {
    SqliteFailure failure{};
    // Play never waits for another program's lock: a busy file is tried again later.
    auto opened = openSqliteFile(file, settingsSchema(), &failure, /*busyTimeoutMs=*/0);
    if (!opened) {
      saveFailed(opened.error());
      return false;
    }
    std::unique_ptr<SQLite::Database> connection = std::move(opened.value());
    if (!readFile) {
      // This session could not read the file at its start, so its values were made without the
      // player's progress: they may go into an empty file, never over one that holds progress.
      int rows = 1;
      try {
        rows = connection->execAndGet("SELECT count(*) FROM settings").getInt();
      } catch (const std::exception& e) {
        saveFailed(e.what());
        return false;
      }
      if (rows > 0) {
        spdlog::warn("settings store {}: it holds progress this session could not read at its start; it is left as "
                     "it is, and this session's changes are not saved",
                     file.string());
        hasFile = false;
        dirty.clear();
        return false;
      }
      readFile = true;
      fileLost = true;  // everything this session holds goes in
    }
    db = std::move(connection);
    identity = fileIdentity(file);
    return true;
  }

  bool writeChanges() {
    try {
      db->exec("BEGIN IMMEDIATE");
      SQLite::Statement upsert(*db,
                               "INSERT INTO settings (key, kind, value) VALUES (?, ?, ?) "
                               "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
      SQLite::Statement remove(*db, "DELETE FROM settings WHERE key = ?");
      auto write = [&](const std::string& key) {
        const auto it = values.find(key);
        if (it == values.end()) {
          remove.bind(1, key);
          remove.exec();
          remove.reset();
          return;
        }
        upsert.bind(1, key);
        upsert.bind(2, static_cast<int>(it->second.index()));
        std::visit(
            [&](const auto& v) {
              if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
                upsert.bind(3, static_cast<double>(v));  // the double of a float reads back exactly
              else
                upsert.bind(3, v);
            },
            it->second);
        upsert.exec();
        upsert.reset();
      };
      if (fileLost)
        for (const auto& [key, value] : values) write(key);
      for (const std::string& key : dirty) write(key);
      db->exec("COMMIT");
    } catch (const std::exception& e) {
      try {
        if (sqlite3_get_autocommit(db->getHandle()) == 0) db->exec("ROLLBACK");
      } catch (const std::exception&) {
        // SQLite has rolled back already.
      }
      saveFailed(e.what());
      return false;
    }
    dirty.clear();
    keepDataFiles();
    if (fileLost) spdlog::info("settings store {}: written again with every value of this session", file.string());
    fileLost = false;
    if (saveFailing) spdlog::info("settings store {}: saving works again; every value is saved", file.string());
    saveFailing = false;
    return true;
  }

  // Stages (in a transaction) or saves a new value of `key`; nullopt removes it.
  bool put(std::string_view key, std::optional<StoredValue> value) {
    auto it = values.find(key);
    if (inTransaction && !undo.contains(key))
      undo.emplace(std::string(key), it == values.end() ? std::nullopt : std::optional<StoredValue>(it->second));
    if (value) {
      if (it == values.end())
        values.emplace(std::string(key), std::move(*value));
      else
        it->second = std::move(*value);
    } else if (it != values.end()) {
      values.erase(it);
    }
    dirty.emplace(key);
    return inTransaction || save();
  }

  bool save() {
    if (!hasFile) return true;
    if (inTransaction) return false;
    if (db && !fileStillOurs()) {
      // Removed (the file or its whole folder) or replaced while the game runs: our connection
      // writes to a file nobody will read again. The file is made again with every value.
      spdlog::warn("settings store {}: the file was removed while the game ran; it is written again", file.string());
      db.reset();
      fileLost = true;
      // The session lock went with the file's folder: take it again, and write nothing if
      // another session took the store meanwhile.
      if (lock && lock->held() && !lock->inPlace()) {
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        Result<SessionLock> again = SessionLock::acquire(file);
        if (!again) {
          spdlog::warn("settings store {}: {}; this session's changes are not saved", file.string(), again.error());
          hasFile = false;
          return false;
        }
        lock.emplace(std::move(again.value()));
      }
    }
    if (dirty.empty() && !fileLost) return true;
    if (!db && !connect()) return false;
    return writeChanges();
  }
};

SettingsStore::SettingsStore(std::unique_ptr<State> state) : state_(std::move(state)) {}
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

SettingsStore::~SettingsStore() {
  if (state_ && !state_->inTransaction) state_->save();
}

SettingsStore::State& SettingsStore::state() const {
  QF_ASSERT(state_ != nullptr, "use of a moved-from settings store");
  return *state_;
}

Result<SettingsStore> SettingsStore::open(const fs::path& file) {
  auto db = openSqliteFile(file, settingsSchema());
  if (!db) return Error{db.error()};
  auto state = std::make_unique<State>();
  state->file = file;
  state->hasFile = true;
  state->readFile = true;
  try {
    state->loadRows(*db.value());
  } catch (const std::exception& e) {
    return Error{file.string() + ": cannot read its values: " + e.what()};
  }
  state->db = std::move(db.value());
  sqlite3_busy_timeout(state->db->getHandle(), 0);
  state->identity = fileIdentity(file);
  return SettingsStore(std::move(state));
}

SettingsStore SettingsStore::openOrRecover(const fs::path& file) {
  RecoveredSqliteFile r = openSqliteFileRecovering(file, settingsSchema());
  auto state = std::make_unique<State>();
  state->file = file;
  state->hasFile = true;
  state->movedAside = std::move(r.movedAside);
  state->readFile = r.persistent || r.readFromFile;
  try {
    state->loadRows(*r.db);
  } catch (const std::exception& e) {
    r.warning += std::string("; reading its values: ") + e.what();
    state->readFile = false;
    state->values.clear();
  }
  if (r.persistent) {
    state->db = std::move(r.db);
    sqlite3_busy_timeout(state->db->getHandle(), 0);
    state->identity = fileIdentity(file);
  } else {
    // What could be read is played with; the file is tried again at every save.
    state->saveFailing = true;
    r.warning += state->readFile ? "; this session plays on with what it read and keeps trying to save"
                                 : "; this session plays from fresh values and saves only into an empty store";
  }
  if (!r.warning.empty()) spdlog::warn("{}", r.warning);
  return SettingsStore(std::move(state));
}

Result<SettingsStore> SettingsStore::openForSession(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  Result<SessionLock> lock = SessionLock::acquire(file);
  if (!lock) return Error{lock.error()};
  SettingsStore store = openOrRecover(file);
  store.state_->lock.emplace(std::move(lock.value()));
  return store;
}

SettingsStore SettingsStore::inMemory() {
  auto state = std::make_unique<State>();
  state->file = ":memory:";
  return SettingsStore(std::move(state));
}

// ---------------------------------------------------------------------------------------------
// Reading

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
  const State& s = state();
  const auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
  const State& s = state();
  const auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
  const State& s = state();
  const auto it = s.values.find(key);
  if (it == s.values.end()) return std::string(fallback);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

namespace {

// The entry of `key` when it holds a T; a missing entry is silent, one of another kind warned
// once (for the key) as reading as the fallback.
template <class T, class Warn>
const T* settingEntry(const std::map<std::string, StoredValue, std::less<>>& values, std::string_view key,
                      std::size_t kind, Warn warn) {
  const auto it = values.find(key);
  if (it == values.end()) return nullptr;
  if (const T* v = std::get_if<T>(&it->second)) return v;
  warn("kind\n" + std::string(key), "\"" + std::string(key) + "\" is stored as " + kindName(it->second.index()) +
                                        ", not " + kindName(kind) + "; it reads as its default");
  return nullptr;
}

}  // namespace

std::int32_t SettingsStore::get(const IntSetting& setting) const {
  State& s = state();
  auto warn = [&](const std::string& what, const std::string& line) {
    s.warnOnce(what, "settings store " + s.file.string() + ": " + line);
  };
  const std::int32_t* v = settingEntry<std::int32_t>(s.values, setting.key, 0, warn);
  if (!v) return setting.fallback;
  if (!s.hasFile) return *v;  // what the program put in itself (tools, tests)
  const std::int32_t clamped = std::clamp(*v, setting.min, setting.max);
  if (clamped != *v)
    warn("range\n" + std::string(setting.key), fmt::format("\"{}\" holds {}, outside {} to {}; it reads as {}",
                                                            setting.key, *v, setting.min, setting.max, clamped));
  return clamped;
}

float SettingsStore::get(const FloatSetting& setting) const {
  State& s = state();
  auto warn = [&](const std::string& what, const std::string& line) {
    s.warnOnce(what, "settings store " + s.file.string() + ": " + line);
  };
  const float* v = settingEntry<float>(s.values, setting.key, 1, warn);
  if (!v) return setting.fallback;
  if (!s.hasFile) return *v;  // what the program put in itself (tools, tests)
  const float clamped = std::clamp(*v, setting.min, setting.max);
  if (clamped != *v)
    warn("range\n" + std::string(setting.key), fmt::format("\"{}\" holds {}, outside {} to {}; it reads as {}",
                                                            setting.key, *v, setting.min, setting.max, clamped));
  return clamped;
}

std::string SettingsStore::get(const TextSetting& setting) const {
  State& s = state();
  auto warn = [&](const std::string& what, const std::string& line) {
    s.warnOnce(what, "settings store " + s.file.string() + ": " + line);
  };
  const std::string* v = settingEntry<std::string>(s.values, setting.key, 2, warn);
  return v ? *v : std::string(setting.fallback);
}

bool SettingsStore::hasKey(std::string_view key) const { return state().values.contains(key); }

// ---------------------------------------------------------------------------------------------
// Writing

bool SettingsStore::setInt(std::string_view key, std::int32_t value) { return state().put(key, StoredValue(value)); }
bool SettingsStore::setFloat(std::string_view key, float value) { return state().put(key, StoredValue(value)); }
bool SettingsStore::setString(std::string_view key, std::string_view value) {
  return state().put(key, StoredValue(std::string(value)));
}
bool SettingsStore::deleteKey(std::string_view key) { return state().put(key, std::nullopt); }

bool SettingsStore::set(const IntSetting& setting, std::int32_t value) {
  return setInt(setting.key, std::clamp(value, setting.min, setting.max));
}

bool SettingsStore::set(const FloatSetting& setting, float value) {
  return setFloat(setting.key, std::isnan(value) ? setting.fallback : std::clamp(value, setting.min, setting.max));
}

bool SettingsStore::set(const TextSetting& setting, std::string_view value) { return setString(setting.key, value); }

bool SettingsStore::save() { return state().save(); }

bool SettingsStore::saved() const {
  const State& s = state();
  return !s.hasFile || (s.dirty.empty() && !s.fileLost);
}

void SettingsStore::endFrame(Engine& /*engine*/) {
  State& s = state();
  if (!s.hasFile || s.inTransaction) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < s.nextRetry) return;
  s.nextRetry = now + kRetryInterval;
  s.save();
}

const fs::path& SettingsStore::file() const { return state().file; }
bool SettingsStore::persistent() const { return state().hasFile; }
const fs::path& SettingsStore::movedAside() const { return state().movedAside; }

// ---------------------------------------------------------------------------------------------
// Transactions

SettingsStore::Transaction::Transaction(SettingsStore& store) : store_(store) {
  State& s = store.state();
  QF_ASSERT(!s.inTransaction, "one settings transaction at a time");
  s.inTransaction = true;
  s.undo.clear();
}

SettingsStore::Transaction::~Transaction() {
  if (!open_) return;
  // Not committed: every value goes back to what it was before the transaction.
  State& s = store_.state();
  for (auto& [key, before] : s.undo) {
    if (before)
      s.values.insert_or_assign(key, std::move(*before));
    else
      s.values.erase(key);
  }
  // A key staged here may also have been waiting for a save from before; saving its old value
  // again is harmless.
  s.undo.clear();
  s.inTransaction = false;
}

bool SettingsStore::Transaction::commit() {
  QF_ASSERT(open_, "a settings transaction commits once");
  State& s = store_.state();
  open_ = false;
  s.undo.clear();
  s.inTransaction = false;
  return s.save();
}

}  // namespace qf
