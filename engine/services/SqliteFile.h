#pragma once
// Opening the small SQLite files of the services (settings store, analytics outbox).
//
// A file is one of ours when its header carries our application id and schema version, its
// tables, indexes and triggers are exactly those the schema creates, and it passes SQLite's quick
// check. An empty or missing file is created with the schema. Anything else (garbage bytes,
// someone else's database, an unknown version, a table of another definition, a trigger, a
// damaged page) is damage, which the recovering variant answers by renaming the file aside --
// with its -wal and -shm companions, so a stale log can never be replayed into the fresh file --
// and starting afresh. A file that merely cannot be reached now (read-only, locked, a full disk,
// an I/O error) is never damage: it is read as far as it can be. Nothing is ever deleted: a
// player's data is kept for a later look.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace SQLite {
class Database;
}

namespace qf {

/// What a store file must hold.
struct SqliteSchema {
  /// Written to the header (PRAGMA application_id); tells our files from any other database.
  std::int32_t applicationId = 0;
  /// Written to the header (PRAGMA user_version); a file of another version is not ours.
  int version = 1;
  /// Creates the tables of a fresh file (run in one transaction). A valid file holds exactly
  /// what this creates, statement text included.
  std::string createSql;
  /// Name used in messages ("settings store").
  std::string what;
};

/// Why a file could not be opened for writing.
enum class SqliteFailure : std::uint8_t {
  Damaged,      ///< not a valid file of this schema (garbage, another database, a damaged page)
  Unwritable,   ///< a valid file, or maybe one, that this process may not write (read-only file or folder)
  Busy,         ///< another process holds its lock beyond the busy timeout (2 s)
  Unavailable,  ///< an I/O error or a full disk: nothing says the file itself is bad
};

/// Opens `file` (":memory:" for a private in-memory database), creating it with the schema when
/// it is missing or empty. The connection uses WAL and full sync, so a committed write survives a
/// killed process and a power cut; it waits up to `busyTimeoutMs` for another process's lock,
/// then and later. Fails, with what is wrong (and why, in `failure`), when the file cannot be
/// opened for writing or is not a valid file of this schema; the file is then left untouched.
[[nodiscard]] Result<std::unique_ptr<SQLite::Database>> openSqliteFile(const std::filesystem::path& file,
                                                                       const SqliteSchema& schema,
                                                                       SqliteFailure* failure = nullptr,
                                                                       int busyTimeoutMs = 2000);

/// A copy in memory of a valid `file` read without writing anything beside it (no lock taken
/// beyond a read, no log or -shm made in a read-only folder). When another process holds the
/// file's lock, what has been committed is still read, from a private copy of the file and its
/// log. Fails when the file cannot be read or is not a valid file of this schema.
[[nodiscard]] Result<std::unique_ptr<SQLite::Database>> readSqliteFileIntoMemory(const std::filesystem::path& file,
                                                                                 const SqliteSchema& schema);

/// Renames `file` and its -wal/-shm companions to "<file>.broken-<UTC time>" (plus "-N" when that
/// name is taken). Returns the new name of the main file, or why it could not be renamed.
[[nodiscard]] Result<std::filesystem::path> moveSqliteFileAside(const std::filesystem::path& file);

/// The outcome of opening with recovery.
struct RecoveredSqliteFile {
  /// Always a usable connection.
  std::unique_ptr<SQLite::Database> db;
  /// Where a bad file was moved to (empty when the file opened cleanly).
  std::filesystem::path movedAside;
  /// False when the data lives in memory this session: a copy of a file that cannot be written
  /// now (read-only, locked by another process, a full disk), or a fresh database when even that
  /// failed.
  bool persistent = true;
  /// With `persistent` false: true when the database holds what the file held (nothing, when
  /// there was no file); false when a file is there that could not be read.
  bool readFromFile = false;
  /// One line for the log with the file, what went wrong and what this session does instead;
  /// empty when the file opened cleanly.
  std::string warning;
};

/// Opens `file`. A damaged file is moved aside and a fresh one made in its place. A valid file
/// that cannot be written now (read-only file or folder, a full disk, an I/O error) or is held by
/// another process is never moved: its data is read into memory for this session. When nothing
/// else works an empty in-memory database stands in. Logs nothing (the caller words the
/// warning's consequence); never throws.
[[nodiscard]] RecoveredSqliteFile openSqliteFileRecovering(const std::filesystem::path& file, const SqliteSchema& schema);

}  // namespace qf
