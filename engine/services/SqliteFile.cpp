#include "engine/services/SqliteFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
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
// files, and anything without SQLite's header, are refused here untouched (as damage; a file
// that cannot be looked at is `Unavailable`).
Status precheck(const fs::path& file, SqliteFailure& failure) {
  failure = SqliteFailure::Damaged;
  if (isMemory(file)) return {};
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    failure = SqliteFailure::Unavailable;
    return Error{file.string() + ": cannot read its size (" + ec.message() + ")"};
  }
  const fs::path wal = file.string() + "-wal";
  if (size == 0) {
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) return Error{file.string() + ": empty file with a log"};
    return {};
  }
  unsigned char header[100] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.bad() || (!in.is_open() && size > 0)) {
    failure = SqliteFailure::Unavailable;
    return Error{file.string() + ": cannot be read"};
  }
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

// The tables, indexes and triggers of a database with their statements, one line each, sorted.
std::vector<std::string> schemaObjects(SQLite::Database& db) {
  std::vector<std::string> out;
  SQLite::Statement q(db, "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_master ORDER BY 1");
  while (q.executeStep()) out.push_back(q.getColumn(0).getString());
  return out;
}

// What a fresh file of `schema` holds, made once in memory from the schema itself.
std::vector<std::string> expectedObjects(const SqliteSchema& schema) {
  SQLite::Database fresh(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  fresh.exec(schema.createSql);
  return schemaObjects(fresh);
}

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ';';
  if (text.size() > 160) text = text.substr(0, 160) + "...";
  return text;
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
  // A table of another definition (no key, other columns) or a trigger would take our writes
  // and keep something else, or refuse some of them: such a file is not ours.
  const std::vector<std::string> found = schemaObjects(db);
  const std::vector<std::string> expected = expectedObjects(schema);
  if (found != expected) {
    std::string difference;
    for (const std::string& object : found)
      if (std::find(expected.begin(), expected.end(), object) == expected.end()) {
        difference = "unexpected " + object;
        break;
      }
    if (difference.empty())
      for (const std::string& object : expected)
        if (std::find(found.begin(), found.end(), object) == found.end()) {
          difference = "missing " + object;
          break;
        }
    return Error{where + ": " + schema.what + " of another definition (" + oneLine(difference) + ")"};
  }
  const std::string check = db.execAndGet("PRAGMA quick_check").getString();
  // The check lists one problem per line; the report is one line.
  if (check != "ok") return Error{where + ": " + schema.what + " is damaged (" + oneLine(check) + ")"};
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

// What an SQLite error code says about the file. Only SQLite's own verdict that the bytes are
// not a sound database is damage; a failing or full disk says nothing about the file, and moving
// a sound store aside for it would cost the player everything.
SqliteFailure failureOf(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA: return SqliteFailure::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return SqliteFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return SqliteFailure::Unwritable;
    default: return SqliteFailure::Unavailable;
  }
}

}  // namespace

Result<std::unique_ptr<SQLite::Database>> openSqliteFile(const fs::path& file, const SqliteSchema& schema,
                                                         SqliteFailure* failure, int busyTimeoutMs) {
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
    SqliteFailure precheckFailure = SqliteFailure::Damaged;
    if (Status s = precheck(file, precheckFailure); !s) return fail(precheckFailure, s.error());
    auto db = std::make_unique<SQLite::Database>(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, busyTimeoutMs);
    if (sqlite3_db_readonly(db->getHandle(), "main") == 1) return fail(SqliteFailure::Unwritable, where + ": the file is read-only");
    if (Status s = checkOrCreate(*db, file, schema); !s) return fail(SqliteFailure::Damaged, s.error());
    db->exec("PRAGMA synchronous = FULL");
    return db;
  } catch (const SQLite::Exception& e) {
    return fail(failureOf(e.getErrorCode()), where + ": " + e.what());
  } catch (const std::exception& e) {
    return fail(SqliteFailure::Unavailable, where + ": " + e.what());
  }
}

namespace {

// A private folder under the system's temporary folder, removed with its content at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quillfen-read-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::unique_ptr<SQLite::Database> openReadOnly(const std::string& uri) {
  auto db = std::make_unique<SQLite::Database>(uri, SQLite::OPEN_READONLY | SQLITE_OPEN_URI, kBusyTimeoutMs);
  db->execAndGet("PRAGMA user_version");  // the first read is where a lock or a missing -shm shows
  return db;
}

}  // namespace

Result<std::unique_ptr<SQLite::Database>> readSqliteFileIntoMemory(const fs::path& file, const SqliteSchema& schema) {
  const std::string where = file.string();
  try {
    SqliteFailure ignored{};
    if (Status s = precheck(file, ignored); !s) return Error{s.error()};
    std::error_code ec;
    if (!fs::exists(file, ec)) return Error{where + ": no such file"};
    const std::string uri = "file:" + fs::absolute(file, ec).string() + "?mode=ro";
    const fs::path wal = file.string() + "-wal";
    ScratchFolder scratch;  // outlives `source`, which may live in it
    std::unique_ptr<SQLite::Database> source;
    try {
      // A plain read sees the log (-wal) too; in WAL mode it needs the -shm beside the file.
      source = openReadOnly(uri);
    } catch (const SQLite::Exception&) {
      if (!(fs::exists(wal, ec) && fs::file_size(wal, ec) > 0)) {
        // A read-only folder without a -shm, or a lock held elsewhere, and no log waiting: the
        // file alone is the whole data, read with no lock ("immutable").
        source = openReadOnly(uri + "&immutable=1");
      } else {
        // A log holds committed values the file lacks, and its lock (or its -shm) is out of
        // reach: a private copy of both is read instead, SQLite rebuilding the log's index.
        // Frames of a transaction not yet committed are not part of what is read.
        if (scratch.path().empty()) throw;
        const fs::path copy = scratch.path() / file.filename();
        fs::copy_file(file, copy, ec);
        if (!ec) fs::copy_file(wal, copy.string() + "-wal", ec);
        if (ec) return Error{where + ": cannot copy it to read it (" + ec.message() + ")"};
        source = std::make_unique<SQLite::Database>(copy, SQLite::OPEN_READWRITE, kBusyTimeoutMs);
      }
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
  out.persistent = false;
  if (present && failure != SqliteFailure::Damaged) {
    // Readable but not writable now, or only busy: the data is the player's and stays where it
    // is. This session plays with a copy.
    auto copy = readSqliteFileIntoMemory(file, schema);
    if (copy) {
      out.warning = schema.what + " " + file.string() + " cannot be written now (" + reason + ")";
      out.db = std::move(copy.value());
      out.readFromFile = true;
      return out;
    }
    out.warning = schema.what + " " + file.string() + " cannot be used now (" + reason + "; reading it: " +
                  copy.error() + "); it is left as it is";
  } else if (present) {
    auto moved = moveSqliteFileAside(file);
    if (moved) {
      out.movedAside = moved.value();
      auto fresh = openSqliteFile(file, schema);
      if (fresh) {
        out.warning = schema.what + " " + file.string() + " could not be used (" + reason + "); kept it as " +
                      out.movedAside.string() + " and started a fresh one";
        out.db = std::move(fresh.value());
        out.persistent = true;
        return out;
      }
      reason += "; fresh file: " + fresh.error();
    } else {
      reason += "; " + moved.error();
    }
    out.warning = schema.what + " " + file.string() + " could not be used (" + reason + ")";
  } else {
    out.warning = schema.what + " " + file.string() + " could not be made (" + reason + ")";
    out.readFromFile = true;  // there was nothing to read
  }
  auto memory = openSqliteFile(":memory:", schema);
  QF_ASSERT(memory.ok(), "an in-memory database must always open");
  out.db = std::move(memory.value());
  return out;
}

}  // namespace qf
