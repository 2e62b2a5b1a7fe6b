#pragma once
// SettingsStore: the game's persistent key-value store (int, float and text values by key).
//
// Each value is kept with its kind. Reading a key as another kind than it was last written, or a
// missing key, gives the caller's default -- the game relies on that for a fresh install. Every
// setter commits before it returns (SQLite, WAL, full sync), so a value written survives a killed
// process; inside a Transaction the setters stage their values, which then reach the file
// together or not at all. The store file lives in the per-user data dir (see DataDirectory.h); a file that
// cannot be opened or is not a valid store is kept aside and a fresh store used (SqliteFile.h).
// An in-memory store serves tests and sessions whose file could not be made.
//
// The store is an EngineModule so that behaviours reach it with engine().module<SettingsStore>();
// it has no frame hooks and works without an engine.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"

namespace SQLite {
class Database;
}

namespace qf {

class SettingsStore : public EngineModule {
 public:
  /// Name of the store file in the data folder.
  static constexpr const char* kFileName = "settings.db";

  /// Opens the store file, creating it when missing. Fails (with file and reason) when the file
  /// cannot be opened or is not a valid store; the file is then left untouched.
  [[nodiscard]] static Result<SettingsStore> open(const std::filesystem::path& file);
  /// Opens the store file; a bad one is renamed aside (kept) and a fresh store made, with one
  /// warning line; if no file can be made at all, an in-memory store stands in. Never fails.
  [[nodiscard]] static SettingsStore openOrRecover(const std::filesystem::path& file);
  /// A store that lives in memory only (tests).
  [[nodiscard]] static SettingsStore inMemory();

  /// Moving hands over the open file; the moved-from store must not be used (asserts).
  SettingsStore(SettingsStore&&) noexcept;
  SettingsStore& operator=(SettingsStore&&) noexcept;
  ~SettingsStore() override;

  /// The value stored as an int under `key`; `fallback` when missing or stored as another kind.
  [[nodiscard]] std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  /// The value stored as a float under `key`; `fallback` when missing or of another kind.
  [[nodiscard]] float getFloat(std::string_view key, float fallback = 0.0f) const;
  /// The value stored as text under `key`; `fallback` when missing or of another kind.
  [[nodiscard]] std::string getString(std::string_view key, std::string_view fallback = {}) const;

  /// Stores an int (replacing a value of any kind). Returns false, with one logged warning per
  /// failing key, when the write could not be committed.
  bool setInt(std::string_view key, std::int32_t value);
  /// Stores a float, as setInt.
  bool setFloat(std::string_view key, float value);
  /// Stores a text, as setInt.
  bool setString(std::string_view key, std::string_view value);

  /// Writes that reach the file together: between the construction and commit() the setters of
  /// the store only stage their values; commit() makes them durable at once, and a process killed
  /// before (or a failed commit) leaves every one of them at its old value. One at a time; a
  /// transaction not committed rolls back when it ends.
  class Transaction {
   public:
    explicit Transaction(SettingsStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Returns false, with a warning, when the values could not be committed (they are then
    /// all lost, none half-written).
    bool commit();

   private:
    SettingsStore& store_;
    bool open_ = false;
  };

  /// True when `key` holds a value of any kind.
  [[nodiscard]] bool hasKey(std::string_view key) const;
  /// Removes `key` (no-op when missing). Returns false when the delete could not be committed.
  bool deleteKey(std::string_view key);

  /// The file behind the store (":memory:" for an in-memory store).
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  /// False when the values are not written to a file (in-memory store or fallback).
  [[nodiscard]] bool persistent() const { return persistent_; }
  /// Where a bad store file was kept when this store was opened with recovery (else empty).
  [[nodiscard]] const std::filesystem::path& movedAside() const { return movedAside_; }

 private:
  enum class Kind : int { Int = 0, Float = 1, Text = 2 };
  struct Row;

  SettingsStore(std::unique_ptr<SQLite::Database> db, std::filesystem::path file, bool persistent);
  bool write(std::string_view key, Kind kind, const auto& value);
  bool inTransaction_ = false;
  bool read(std::string_view key, Kind kind, Row& out) const;
  void reportFailure(std::string_view key, const char* action, const std::exception& e) const;

  std::unique_ptr<SQLite::Database> db_;
  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  bool persistent_ = true;
  mutable std::set<std::string> reported_;
};

}  // namespace qf
