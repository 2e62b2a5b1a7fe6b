#include "engine/services/SqliteFile.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include <SQLiteCpp/SQLiteCpp.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace qf {
namespace fs = std::filesystem;

namespace {

// A second process (a tool reading the outbox) may hold the lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

bool isMemory(const fs::path& file) { return file == ":memory:"; }

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Looks at the bytes before SQLite does. SQLite takes a file shorter than one page for an empty
// database and then deletes its -wal companion, which could be the only copy of the data; such
// files, and anything without SQLite's header, are refused here untouched.
Status precheck(const fs::path& file) {
  if (isMemory(file)) return {};
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return Error{file.string() + ": cannot read its size (" + ec.message() + ")"};
  const fs::path wal = file.string() + "-wal";
  if (size == 0) {
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) return Error{file.string() + ": empty file with a log"};
    return {};
  }
  unsigned char header[100] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(header), sizeof header);
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating zero
  if (in.gcount() != sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return Error{file.string() + ": not an SQLite file"};
  std::uintmax_t pageSize = (static_cast<std::uintmax_t>(header[16]) << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  if (size < pageSize) return Error{file.string() + ": truncated (" + std::to_string(size) + " bytes)"};
  return {};
}

bool isEmpty(SQLite::Database& db) {
  return db.execAndGet("PRAGMA application_id").getInt() == 0 && db.execAndGet("PRAGMA user_version").getInt() == 0 &&
         db.execAndGet("SELECT count(*) FROM sqlite_master").getInt() == 0;
}

// Only reads: a file that is not ours must leave this exactly as it came.
Status validate(SQLite::Database& db, const fs::path& file, const SqliteSchema& schema) {
  const std::string where = file.string();
  const int appId = db.execAndGet("PRAGMA application_id").getInt();
  const int version = db.execAndGet("PRAGMA user_version").getInt();
  if (appId != schema.applicationId)
    return Error{where + ": not a " + schema.what + " (another kind of database)"};
  if (version != schema.version)
    return Error{where + ": " + schema.what + " of version " + std::to_string(version) + ", expected " +
                 std::to_string(schema.version)};
  for (const std::string& table : schema.tables)
    if (!db.tableExists(table)) return Error{where + ": " + schema.what + " has no table " + table};
  std::string check = db.execAndGet("PRAGMA quick_check").getString();
  if (check != "ok") {
    // The check lists one problem per line; the report is one line.
    for (char& c : check)
      if (c == '\n') c = ';';
    if (check.size() > 160) check = check.substr(0, 160) + "...";
    return Error{where + ": " + schema.what + " is damaged (" + check + ")"};
  }
  return {};
}

Status useWal(SQLite::Database& db, const fs::path& file) {
  const std::string mode = db.execAndGet("PRAGMA journal_mode = WAL").getString();
  if (!isMemory(file) && mode != "wal") return Error{file.string() + ": cannot switch to WAL (journal mode " + mode + ")"};
  return {};
}

Status checkOrCreate(SQLite::Database& db, const fs::path& file, const SqliteSchema& schema) {
  // The first read of the header is where garbage bytes show up (SQLITE_NOTADB).
  if (!isEmpty(db)) {
    if (Status s = validate(db, file, schema); !s) return s;
    return useWal(db, file);
  }
  if (Status s = useWal(db, file); !s) return s;
  // IMMEDIATE takes the write lock first; if another process created the schema meanwhile, the
  // file is checked like any other.
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  if (!isEmpty(db)) return validate(db, file, schema);
  db.exec(schema.createSql);
  db.exec("PRAGMA application_id = " + std::to_string(schema.applicationId));
  db.exec("PRAGMA user_version = " + std::to_string(schema.version));
  tx.commit();
  return {};
}

// What an SQLite error code says about the file.
SqliteFailure failureOf(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return SqliteFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return SqliteFailure::Unwritable;
    default: return SqliteFailure::Damaged;
  }
}

}  // namespace

Result<std::unique_ptr<SQLite::Database>> openSqliteFile(const fs::path& file, const SqliteSchema& schema,
                                                         SqliteFailure* failure) {
  const std::string where = file.string();
  auto fail = [&](SqliteFailure kind, std::string message) -> Result<std::unique_ptr<SQLite::Database>> {
    if (failure) *failure = kind;
    return Error{std::move(message)};
  };
  try {
    if (!isMemory(file) && file.has_parent_path()) {
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      if (ec) return fail(SqliteFailure::Unwritable, where + ": cannot create its folder (" + ec.message() + ")");
    }
    if (Status s = precheck(file); !s) return fail(SqliteFailure::Damaged, s.error());
    auto db = std::make_unique<SQLite::Database>(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db->getHandle(), "main") == 1) return fail(SqliteFailure::Unwritable, where + ": the file is read-only");
    if (Status s = checkOrCreate(*db, file, schema); !s) return fail(SqliteFailure::Damaged, s.error());
    db->exec("PRAGMA synchronous = FULL");
    return db;
  } catch (const SQLite::Exception& e) {
    return fail(failureOf(e.getErrorCode()), where + ": " + e.what());
  } catch (const std::exception& e) {
    return fail(SqliteFailure::Damaged, where + ": " + e.what());
  }
}

Result<std::unique_ptr<SQLite::Database>> readSqliteFileIntoMemory(const fs::path& file, const SqliteSchema& schema) {
  const std::string where = file.string();
  try {
    if (Status s = precheck(file); !s) return Error{s.error()};
    std::error_code ec;
    if (!fs::exists(file, ec)) return Error{where + ": no such file"};
    const std::string uri = "file:" + fs::absolute(file, ec).string() + "?mode=ro";
    std::unique_ptr<SQLite::Database> source;
    try {
      // A plain read sees the log (-wal) too; in WAL mode it needs the -shm beside the file.
      source = std::make_unique<SQLite::Database>(uri, SQLite::OPEN_READONLY | SQLITE_OPEN_URI, kBusyTimeoutMs);
      source->execAndGet("PRAGMA user_version");  // the first read is where a lock or a missing -shm shows
    } catch (const SQLite::Exception&) {
      // A read-only folder without a -shm, or a lock held elsewhere: read the file alone, with no
      // lock ("immutable"). That is only the whole data when no log is waiting beside it.
      const fs::path wal = file.string() + "-wal";
      if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) throw;
      source = std::make_unique<SQLite::Database>(uri + "&immutable=1", SQLite::OPEN_READONLY | SQLITE_OPEN_URI, kBusyTimeoutMs);
    }
    if (!isEmpty(*source))
      if (Status s = validate(*source, file, schema); !s) return Error{s.error()};
    auto memory = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(memory->getHandle(), "main", source->getHandle(), "main");
    if (!backup) return Error{where + ": cannot copy it: " + sqlite3_errmsg(memory->getHandle())};
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return Error{where + ": cannot copy it: " + sqlite3_errstr(rc)};
    if (Status s = checkOrCreate(*memory, ":memory:", schema); !s) return Error{s.error()};
    return memory;
  } catch (const std::exception& e) {
    return Error{where + ": " + e.what()};
  }
}

Result<fs::path> moveSqliteFileAside(const fs::path& file) {
  const std::string base = file.string() + ".broken-" + utcStamp();
  std::error_code ec;
  fs::path aside = base;
  for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
  fs::rename(file, aside, ec);
  if (ec) return Error{file.string() + ": cannot rename it aside (" + ec.message() + ")"};
  // Companions follow under SQLite's own naming, so the kept copy opens with its log.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) {
      fs::rename(companion, aside.string() + suffix, ec);
      if (ec) return Error{companion.string() + ": cannot rename it aside (" + ec.message() + ")"};
    }
  }
  return aside;
}

RecoveredSqliteFile openSqliteFileRecovering(const fs::path& file, const SqliteSchema& schema) {
  RecoveredSqliteFile out;
  SqliteFailure failure = SqliteFailure::Damaged;
  auto first = openSqliteFile(file, schema, &failure);
  if (first) {
    out.db = std::move(first.value());
    return out;
  }
  std::string reason = first.error();
  std::error_code ec;
  const bool present = fs::exists(file, ec) || fs::exists(file.string() + "-wal", ec);
  if (present && failure != SqliteFailure::Damaged) {
    // Readable but not writable, or only busy: the data is the player's and stays where it is.
    // This session plays with a copy and keeps its changes in memory.
    auto copy = readSqliteFileIntoMemory(file, schema);
    if (copy) {
      spdlog::warn("{} {} cannot be written now ({}); this session uses what it holds and cannot save its changes",
                   schema.what, file.string(), reason);
      out.db = std::move(copy.value());
      out.persistent = false;
      return out;
    }
    spdlog::warn("{} {} cannot be used now ({}; reading it: {}); it is left as it is, and this session keeps its data "
                 "in memory only",
                 schema.what, file.string(), reason, copy.error());
  } else if (present) {
    auto moved = moveSqliteFileAside(file);
    if (moved) {
      out.movedAside = moved.value();
      auto fresh = openSqliteFile(file, schema);
      if (fresh) {
        spdlog::warn("{} {} could not be used ({}); kept it as {} and started a fresh one", schema.what,
                     file.string(), reason, out.movedAside.string());
        out.db = std::move(fresh.value());
        return out;
      }
      reason += "; fresh file: " + fresh.error();
    } else {
      reason += "; " + moved.error();
    }
    spdlog::warn("{} {} could not be used ({}); this session keeps its data in memory only", schema.what,
                 file.string(), reason);
  } else {
    spdlog::warn("{} {} could not be made ({}); this session keeps its data in memory only", schema.what,
                 file.string(), reason);
  }
  auto memory = openSqliteFile(":memory:", schema);
  QF_ASSERT(memory.ok(), "an in-memory database must always open");
  out.db = std::move(memory.value());
  out.persistent = false;
  return out;
}

}  // namespace qf
