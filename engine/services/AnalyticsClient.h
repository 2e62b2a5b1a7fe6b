#pragma once
// AnalyticsClient: records the game's progression events (level start, fail, complete).
//
// Events go into an outbox, a small SQLite file next to the settings store, each with the UTC
// time it happened and the id of the session (one per run of the program). Nothing is sent over
// the network yet; the outbox keeps every event, so none is lost when the phone is offline and a
// sender can later drain it. The program prints the outbox as JSON lines (--analytics-export).
// A bad outbox file is kept aside and a fresh one used, as for the settings store.
//
// An EngineModule so behaviours reach it with engine().module<AnalyticsClient>(); no frame hooks.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"

namespace SQLite {
class Database;
}

namespace qf {

/// Status of a progression event.
enum class ProgressionStatus { Start, Fail, Complete };

/// The event's status as written to the outbox ("start", "fail", "complete").
[[nodiscard]] std::string_view toString(ProgressionStatus status);

/// Analytics client settings.
struct AnalyticsDesc {
  /// The outbox file; empty keeps the outbox in memory (tests).
  std::filesystem::path outboxFile{};
};

/// One event of the outbox.
struct AnalyticsEvent {
  std::int64_t id = 0;  ///< order of recording, from 1
  std::string session;  ///< session id of the run that recorded it
  std::string time;     ///< UTC, ISO 8601 with milliseconds ("2026-12-23T03:55:45.123Z")
  ProgressionStatus status = ProgressionStatus::Start;
  std::string progression;           ///< progression name ("lvl")
  std::string level;                 ///< level number as text ("3")
  std::optional<std::int32_t> score;  ///< only when the event carries one
};

class AnalyticsClient : public EngineModule {
 public:
  /// Name of the outbox file in the data folder.
  static constexpr const char* kFileName = "analytics.db";

  /// A client whose outbox is not opened until initialize().
  explicit AnalyticsClient(AnalyticsDesc desc = {});
  ~AnalyticsClient() override;
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  /// Opens the outbox and starts the session. The game calls it at every level start; only the
  /// first call does anything.
  void initialize();
  /// True once initialize() has run.
  [[nodiscard]] bool initialized() const { return db_ != nullptr; }
  /// The session id (32 hex digits), empty before initialize().
  [[nodiscard]] const std::string& sessionId() const { return session_; }

  /// Records a progression event. Before initialize() the event is dropped with one warning and
  /// false is returned; false also when the outbox cannot be written (logged once).
  bool addProgressionEvent(ProgressionStatus status, std::string_view progression, std::string_view level,
                           std::optional<std::int32_t> score = std::nullopt);

  /// Every event of the outbox, oldest first (empty before initialize()).
  [[nodiscard]] std::vector<AnalyticsEvent> events() const;
  /// Prints the outbox, one JSON object per line, oldest first.
  void exportJsonLines(std::ostream& out) const;
  /// Prints the outbox file `outbox` as JSON lines without changing it. A missing file prints
  /// nothing; a file that is not a valid outbox is an error (and is left as it is).
  [[nodiscard]] static Status exportJsonLines(const std::filesystem::path& outbox, std::ostream& out);

  /// One event as its JSON line (without the newline).
  [[nodiscard]] static std::string toJsonLine(const AnalyticsEvent& event);

 private:
  AnalyticsDesc desc_;
  std::unique_ptr<SQLite::Database> db_;
  std::string session_;
  bool warnedUninitialized_ = false;
  bool warnedWrite_ = false;
};

}  // namespace qf
