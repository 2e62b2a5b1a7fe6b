/*
 * Drives an AnalyticsClient through short play sessions and checks what it stores and exports.
 * Events go in through addProgressionEvent once initialize() has run, and come back from events()
 * or as JSON lines from exportJsonLines, which works both on a live client and, as a static call,
 * on a file. The file tests each use their own TempFolder, and LogCapture counts log lines where
 * dropped events or a damaged outbox should warn just once.
 */
#include "engine/services/AnalyticsClient.h"

#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/engine/services/TempFolder.h"

namespace qf {
namespace {

using test::LogCapture;
using test::TempFolder;

// getline drops the newline and adds no entry after a final one, so "a\nb\n" gives two entries and
// the size can be compared with the number of exported objects.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A short play session: start level 3, lose it, start again, win it with a score.
void playSession(AnalyticsClient& a) {
  a.initialize();
  a.addProgressionEvent(ProgressionStatus::Start, "lvl", "3");
  a.addProgressionEvent(ProgressionStatus::Fail, "lvl", "3", 12);
  a.initialize();  // the next level start calls it again
  a.addProgressionEvent(ProgressionStatus::Start, "lvl", "3");
  a.addProgressionEvent(ProgressionStatus::Complete, "lvl", "3", 0);
}

TEST(AnalyticsClient, OutboxHoldsEveryEventOfTheRunInOrder) {
  AnalyticsClient a;
  playSession(a);
  const auto events = a.events();
  // Fatal on a mismatch, because the loop indexes the four statuses by event and the checks after
  // it read events[3].
  ASSERT_EQ(events.size(), 4u);
  const ProgressionStatus statuses[] = {ProgressionStatus::Start, ProgressionStatus::Fail, ProgressionStatus::Start,
                                        ProgressionStatus::Complete};
  // The fixed-width, zero-padded form makes plain string order the same as time order, which the
  // comparison of neighbouring events below relies on.
  const std::regex isoUtc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].id, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(events[i].status, statuses[i]);
    EXPECT_EQ(events[i].progression, "lvl");
    EXPECT_EQ(events[i].level, "3");
    EXPECT_EQ(events[i].session, a.sessionId());  // initialize() twice is still one session
    EXPECT_TRUE(std::regex_match(events[i].time, isoUtc)) << events[i].time;
    if (i > 0) {
      // Equal times are allowed, since two events can fall in the same millisecond.
      EXPECT_LE(events[i - 1].time, events[i].time);
    }
  }
  EXPECT_FALSE(events[0].score.has_value());
  EXPECT_EQ(events[1].score, 12);
  EXPECT_EQ(events[3].score, 0);  // a score of 0 is a score, not "no score"
  EXPECT_EQ(a.sessionId().size(), 32u);
}

TEST(AnalyticsClient, EventsBeforeInitializeAreDroppedWithOneWarning) {
  LogCapture log;
  AnalyticsClient a;
  EXPECT_FALSE(a.addProgressionEvent(ProgressionStatus::Start, "lvl", "1"));
  EXPECT_FALSE(a.addProgressionEvent(ProgressionStatus::Fail, "lvl", "1", 3));
  EXPECT_EQ(log.lines(), 1) << log.text();
  a.initialize();
  EXPECT_TRUE(a.addProgressionEvent(ProgressionStatus::Start, "lvl", "1"));
  // The count is 1, not 3: the refused events were not queued to be stored after initialize().
  EXPECT_EQ(a.events().size(), 1u);
}

TEST(AnalyticsClient, OutboxFileKeepsEventsAcrossRunsWithOneSessionEach) {
  TempFolder dir;
  const auto file = dir / "analytics.db";
  std::string firstSession;
  {
    AnalyticsClient a({.outboxFile = file});
    playSession(a);
    firstSession = a.sessionId();
  }
  AnalyticsClient b({.outboxFile = file});
  b.initialize();
  b.addProgressionEvent(ProgressionStatus::Start, "lvl", "4");
  const auto events = b.events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[3].session, firstSession);
  EXPECT_NE(events[4].session, firstSession);
  EXPECT_EQ(events[4].level, "4");
}

TEST(AnalyticsClient, ExportPrintsOneJsonObjectPerEvent) {
  AnalyticsClient a;
  playSession(a);
  // Text from elsewhere in the game goes in as data, quotes and all.
  a.addProgressionEvent(ProgressionStatus::Start, "lvl\"'); DROP TABLE events; --", "1\n2");
  std::ostringstream out;
  a.exportJsonLines(out);
  const auto ls = lines(out.str());
  // The last event has a line break in its level, so five lines also shows that it was escaped; a
  // raw one would split that object and give six.
  ASSERT_EQ(ls.size(), 5u);
  const auto first = nlohmann::json::parse(ls[0]);
  EXPECT_EQ(first["status"], "start");
  EXPECT_EQ(first["progression"], "lvl");
  EXPECT_EQ(first["level"], "3");
  EXPECT_EQ(first["session"], a.sessionId());
  EXPECT_FALSE(first.contains("score"));
  const auto fail = nlohmann::json::parse(ls[1]);
  EXPECT_EQ(fail["status"], "fail");
  EXPECT_EQ(fail["score"], 12);
  EXPECT_EQ(nlohmann::json::parse(ls[3])["status"], "complete");
  const auto odd = nlohmann::json::parse(ls[4]);
  EXPECT_EQ(odd["progression"], "lvl\"'); DROP TABLE events; --");
  EXPECT_EQ(odd["level"], "1\n2");
  EXPECT_EQ(a.events().size(), 5u);
}

TEST(AnalyticsClient, ExportOfAFileMatchesTheClientAndChangesNothing) {
  TempFolder dir;
  const auto file = dir / "analytics.db";
  std::ostringstream fromClient;
  {
    AnalyticsClient a({.outboxFile = file});
    playSession(a);
    a.exportJsonLines(fromClient);
  }
  std::ostringstream fromFile;
  ASSERT_TRUE(AnalyticsClient::exportJsonLines(file, fromFile).ok());
  EXPECT_EQ(fromFile.str(), fromClient.str());
  std::ostringstream again;
  // The second pass would differ from the first if exporting removed or altered any stored event.
  ASSERT_TRUE(AnalyticsClient::exportJsonLines(file, again).ok());
  EXPECT_EQ(again.str(), fromClient.str());
}

TEST(AnalyticsClient, ExportOfMissingOrBadFile) {
  TempFolder dir;
  std::ostringstream out;
  // A file that does not exist counts as an outbox with no events: success and empty output, not
  // an error.
  EXPECT_TRUE(AnalyticsClient::exportJsonLines(dir / "none.db", out).ok());
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));  // exporting makes no file

  const auto bad = dir / "bad.db";
  test::writeBytes(bad, "this is no outbox");
  const Status s = AnalyticsClient::exportJsonLines(bad, out);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("bad.db"), std::string::npos) << s.error();
  // Unlike a client that opens a bad outbox, the export leaves the file in place with its bytes
  // unchanged.
  EXPECT_EQ(test::readBytes(bad), "this is no outbox");
}

TEST(AnalyticsClient, BadOutboxIsKeptAsideAndRecordingGoesOn) {
  TempFolder dir;
  const auto file = dir / "analytics.db";
  test::writeBytes(file, std::string(5000, 'x'));
  LogCapture log;
  AnalyticsClient a({.outboxFile = file});
  a.initialize();
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_TRUE(a.addProgressionEvent(ProgressionStatus::Start, "lvl", "1"));
  EXPECT_EQ(a.events().size(), 1u);
  int kept = 0;
  // The name after the prefix is left open, so the folder is searched instead of one fixed path.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with("analytics.db.broken-")) {
      ++kept;
      EXPECT_EQ(test::readBytes(e.path()), std::string(5000, 'x'));
    }
  // Needed besides the byte comparison, which would not run at all if no file matched the prefix.
  EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace qf
