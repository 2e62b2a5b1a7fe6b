/*
 * Stores progression events as rows of an SQLite outbox and writes them out again as JSON lines.
 * initialize() opens the database and draws the session id that later events are stamped with;
 * until then, recording is refused and reading gives an empty list. Both exports share one reader
 * and one line format, but the static one opens a given file itself and needs no client. Database
 * exceptions are caught in the recording and reading methods, so they come back as false, an empty
 * list or an Error.
 */
#include "engine/services/AnalyticsClient.h"

#include <chrono>
#include <ctime>
#include <ostream>
#include <random>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/services/SqliteFile.h"

namespace qf {
namespace {

// 'QFan' in the file header.
constexpr std::int32_t kOutboxAppId = 0x5146616E;

// `score` is the one column that may be NULL, for events without a score. The column names are
// repeated in the INSERT and SELECT statements below, so a change here has to be made there too.
const SqliteSchema& outboxSchema() {
  static const SqliteSchema schema{
      .applicationId = kOutboxAppId,
      .version = 1,
      .createSql = "CREATE TABLE events ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " session TEXT NOT NULL,"
                   " time TEXT NOT NULL,"
                   " category TEXT NOT NULL,"
                   " status TEXT NOT NULL,"
                   " progression TEXT NOT NULL,"
                   " level TEXT NOT NULL,"
                   " score INTEGER)",
      .what = "analytics outbox",
  };
  return schema;
}

// Seconds and milliseconds come from the same clock reading, so they cannot disagree across a
// second boundary. For 1234567 ms after the epoch, the seconds part is 1234 (00:20:34) and the
// remainder 567, giving "1970-01-01T00:20:34.567Z"; a remainder of 7 is padded to ".007Z".
std::string utcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms));
  return text;
}

// A session id only has to be unique; it must not come from the game's seeded generator, whose
// sequence decides the levels.
std::string newSessionId() {
  std::random_device device;
  std::string id;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    // Takes the lowest four bits first, so the word 0x1234abcd is written as "dcba4321". Four
    // words of eight digits make the 32-digit id.
    for (int j = 0; j < 8; ++j, word >>= 4) id.push_back(kHex[word & 0xFu]);
  }
  return id;
}

// The inverse of toString(): a status added to one needs the same spelling in the other, or its
// rows are skipped on reading.
std::optional<ProgressionStatus> parseStatus(std::string_view s) {
  if (s == "start") return ProgressionStatus::Start;
  if (s == "fail") return ProgressionStatus::Fail;
  if (s == "complete") return ProgressionStatus::Complete;
  return std::nullopt;
}

// Loads all matching rows before returning and lets SQLite exceptions through; the callers catch
// them. Ordering by the ever-growing id keeps the order of recording even if the system clock was
// set back.
std::vector<AnalyticsEvent> readEvents(SQLite::Database& db) {
  std::vector<AnalyticsEvent> out;
  SQLite::Statement q(db,
                      "SELECT id, session, time, status, progression, level, score FROM events "
                      "WHERE category = 'progression' ORDER BY id");
  while (q.executeStep()) {
    AnalyticsEvent e;
    e.id = q.getColumn(0).getInt64();
    e.session = q.getColumn(1).getString();
    e.time = q.getColumn(2).getString();
    const auto status = parseStatus(q.getColumn(3).getString());
    if (!status) continue;  // written by a later version of the game
    e.status = *status;
    e.progression = q.getColumn(4).getString();
    e.level = q.getColumn(5).getString();
    // A NULL score leaves the optional empty, which keeps "no score" apart from a score of 0.
    if (!q.getColumn(6).isNull()) e.score = q.getColumn(6).getInt();
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::string_view toString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Fail: return "fail";
    case ProgressionStatus::Complete: return "complete";
  }
  return "start";
}

AnalyticsClient::AnalyticsClient(AnalyticsDesc desc) : desc_(std::move(desc)) {}
AnalyticsClient::~AnalyticsClient() = default;

void AnalyticsClient::initialize() {
  // The open database doubles as the "initialized" mark, so a repeated call keeps the same session
  // id.
  if (db_) return;
  const std::filesystem::path file = desc_.outboxFile.empty() ? std::filesystem::path(":memory:") : desc_.outboxFile;
  RecoveredSqliteFile opened = openSqliteFileRecovering(file, outboxSchema());
  // The outbox never stands in the game's way: whatever is wrong with it, this session's events
  // are kept in memory and play goes on.
  if (!opened.warning.empty())
    spdlog::warn("{}{}", opened.warning,
                 opened.persistent ? "" : "; this session's events are kept in memory only");
  db_ = std::move(opened.db);
  session_ = newSessionId();
}

bool AnalyticsClient::addProgressionEvent(ProgressionStatus status, std::string_view progression,
                                          std::string_view level, std::optional<std::int32_t> score) {
  // The warning flag is set once and not cleared, so a game that records many events too early
  // logs a single line.
  if (!db_) {
    if (!warnedUninitialized_) {
      spdlog::warn("analytics: {} event for {} {} before initialize(), dropped", toString(status), progression, level);
      warnedUninitialized_ = true;
    }
    return false;
  }
  try {
    SQLite::Statement q(*db_,
                        "INSERT INTO events (session, time, category, status, progression, level, score) "
                        "VALUES (?, ?, 'progression', ?, ?, ?, ?)");
    // bind() copies the text it is given, so these temporary strings may be gone before exec()
    // runs.
    q.bind(1, session_);
    q.bind(2, utcNow());
    q.bind(3, std::string(toString(status)));
    q.bind(4, std::string(progression));
    q.bind(5, std::string(level));
    // bind() with an index alone stores NULL.
    if (score)
      q.bind(6, *score);
    else
      q.bind(6);
    q.exec();
    return true;
  } catch (const std::exception& e) {
    // Has its own flag, separate from the one for early events, so one kind of warning does not
    // silence the other.
    if (!warnedWrite_) {
      spdlog::warn("analytics outbox {}: cannot record an event: {}", desc_.outboxFile.string(), e.what());
      warnedWrite_ = true;
    }
    return false;
  }
}

std::vector<AnalyticsEvent> AnalyticsClient::events() const {
  if (!db_) return {};
  try {
    return readEvents(*db_);
  } catch (const std::exception& e) {
    spdlog::warn("analytics outbox {}: cannot read: {}", desc_.outboxFile.string(), e.what());
    return {};
  }
}

std::string AnalyticsClient::toJsonLine(const AnalyticsEvent& event) {
  // The ordered variant keeps keys in the order they are assigned here; plain nlohmann::json would
  // sort them by name.
  nlohmann::ordered_json j;
  j["id"] = event.id;
  j["session"] = event.session;
  j["time"] = event.time;
  j["category"] = "progression";
  j["status"] = toString(event.status);
  j["progression"] = event.progression;
  j["level"] = event.level;
  if (event.score) j["score"] = *event.score;
  // Replace, not throw, on text that is not UTF-8: an export must never stop half-way.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsClient::exportJsonLines(std::ostream& out) const {
  // A failed read has already been logged by events() and prints no lines here.
  for (const AnalyticsEvent& e : events()) out << toJsonLine(e) << '\n';
}

Status AnalyticsClient::exportJsonLines(const std::filesystem::path& outbox, std::ostream& out) {
  std::error_code ec;
  if (!std::filesystem::exists(outbox, ec)) return {};
  // Opened without recovery: a problem with the file is returned to the caller instead of being
  // worked around.
  auto db = openSqliteFile(outbox, outboxSchema());
  if (!db) return Error{db.error()};
  try {
    // The rows are all read before the first line is printed, so a read error leaves no partial
    // output.
    for (const AnalyticsEvent& e : readEvents(*db.value())) out << toJsonLine(e) << '\n';
  } catch (const std::exception& e) {
    return Error{outbox.string() + ": " + e.what()};
  }
  return {};
}

}  // namespace qf
