#pragma once
// SettingsStore: the game's persistent key-value store (int, float and text values by key).
//
// The store holds the session's values in memory and keeps its file (SQLite, WAL, full sync) in
// step with them. Reads never touch the file, so a read never waits and never fails. Every setter
// saves before it returns; inside a Transaction the setters only stage their values, which then
// reach the file together or not at all. When the file cannot take a save (a full disk, an I/O
// error, a lock held by another program, a read-only file, the file or its folder removed), the
// values stay in memory and the session plays on with them; the store warns once, tries again at
// the next write and about once a second between frames (never waiting for a lock), and writes
// the file again, whole, when it has vanished. Values are only ever written over a file the
// session has read.
//
// Each value is kept with its kind. Reading a key as another kind than it was written, or a
// missing key, gives the caller's default -- the game relies on that for a fresh install. The
// typed reads (get with an IntSetting, FloatSetting or TextSetting) apply one rule to every key:
// an entry that is not of the setting's kind reads as its fallback (one warning for that key),
// and a value outside its range as the nearest bound; their writes (set) keep to the range too.
// A store in memory holds only what the program itself put there (a tool's level number, a
// test's values), so its values are not held to the ranges.
//
// Opening: a file that is not a valid store (damaged, another database, a table of another
// definition) is kept aside and a fresh store used (SqliteFile.h); one that cannot be reached
// now is read as far as it can be, never moved. One bad entry costs only that key. A store
// opened for a session also holds the session lock (SessionLock.h): one store, one session.
//
// The store is an EngineModule so that behaviours reach it with engine().module<SettingsStore>();
// its only frame hook is the retry of a save that failed. It works without an engine.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"
#include "engine/services/SettingKey.h"

namespace qf {

class SettingsStore : public EngineModule {
 public:
  /// Name of the store file in the data folder.
  static constexpr const char* kFileName = "settings.db";

  /// Opens the store file, creating it when missing. Fails (with file and reason) when the file
  /// cannot be opened for writing or is not a valid store; the file is then left untouched.
  [[nodiscard]] static Result<SettingsStore> open(const std::filesystem::path& file);
  /// Opens the store file; a bad one is renamed aside (kept) and a fresh store made, one that
  /// cannot be reached now is read as far as it can be; one warning line either way. Never fails.
  [[nodiscard]] static SettingsStore openOrRecover(const std::filesystem::path& file);
  /// As openOrRecover, for a playing session: first takes the store's session lock. Fails, with
  /// a message naming the store and the other process, when another session holds it.
  [[nodiscard]] static Result<SettingsStore> openForSession(const std::filesystem::path& file);
  /// A store that lives in memory only (tests, tools, sessions that keep nothing).
  [[nodiscard]] static SettingsStore inMemory();

  /// Moving hands over the values and the file; the moved-from store must not be used (asserts).
  SettingsStore(SettingsStore&&) noexcept;
  SettingsStore& operator=(SettingsStore&&) noexcept;
  /// Makes a last attempt to save what the file lacks.
  ~SettingsStore() override;

  /// The value stored as an int under `key`; `fallback` when missing or stored as another kind.
  [[nodiscard]] std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  /// The value stored as a float under `key`; `fallback` when missing or of another kind.
  [[nodiscard]] float getFloat(std::string_view key, float fallback = 0.0f) const;
  /// The value stored as text under `key`; `fallback` when missing or of another kind.
  [[nodiscard]] std::string getString(std::string_view key, std::string_view fallback = {}) const;

  /// The setting's value: its fallback when missing or not of its kind (warned once per key),
  /// clamped to its range (warned once per key when it was outside; a store with a file only).
  [[nodiscard]] std::int32_t get(const IntSetting& setting) const;
  /// As get(IntSetting); a value that is not a finite number reads as the fallback.
  [[nodiscard]] float get(const FloatSetting& setting) const;
  /// As get(IntSetting), for text.
  [[nodiscard]] std::string get(const TextSetting& setting) const;

  /// Stores an int (replacing a value of any kind). Returns false, with one logged warning until
  /// saving works again, when it could not be saved now: the value is then kept in memory and
  /// saved with the next save that works.
  bool setInt(std::string_view key, std::int32_t value);
  /// Stores a float, as setInt.
  bool setFloat(std::string_view key, float value);
  /// Stores a text, as setInt.
  bool setString(std::string_view key, std::string_view value);
  /// Stores the setting's value clamped to its range, as setInt.
  bool set(const IntSetting& setting, std::int32_t value);
  /// Stores the setting's value clamped to its range (a NaN as its fallback), as setInt.
  bool set(const FloatSetting& setting, float value);
  /// Stores the setting's text, as setInt.
  bool set(const TextSetting& setting, std::string_view value);

  /// Writes that reach the file together: between the construction and commit() the setters of
  /// the store only stage their values (reads see them); commit() saves them at once, in one
  /// file transaction. A process killed before the commit leaves every one of them at its old
  /// value in the file. A commit that cannot save them writes none of them, warns, and keeps them
  /// in memory to be saved together later. One at a time; a transaction not committed is undone
  /// when it ends.
  class Transaction {
   public:
    explicit Transaction(SettingsStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Saves the staged values. Returns false, with a warning, when they could not be saved now.
    bool commit();

   private:
    SettingsStore& store_;
    bool open_ = true;
  };

  /// True when `key` holds a value of any kind.
  [[nodiscard]] bool hasKey(std::string_view key) const;
  /// Removes `key` (no-op when missing). Returns false when the removal could not be saved now
  /// (it is kept in memory, as a write).
  bool deleteKey(std::string_view key);

  /// Tries to save what the file lacks now (changes not saved yet; the whole store when its file
  /// has vanished). Never waits for a lock. True when the file holds every value.
  bool save();
  /// True when the file holds every value of the store (always true for an in-memory store).
  [[nodiscard]] bool saved() const;

  /// Retries a failed save, and looks for a vanished file, about once a second.
  void endFrame(Engine& engine) override;

  /// The file behind the store (":memory:" for an in-memory store).
  [[nodiscard]] const std::filesystem::path& file() const;
  /// True when the store belongs to a file, which it saves to (or tries to); false for an
  /// in-memory store or one whose file could not be made.
  [[nodiscard]] bool persistent() const;
  /// Where a bad store file was kept when this store was opened with recovery (else empty).
  [[nodiscard]] const std::filesystem::path& movedAside() const;

 private:
  struct State;
  explicit SettingsStore(std::unique_ptr<State> state);
  [[nodiscard]] State& state() const;

  std::unique_ptr<State> state_;
};

}  // namespace qf
