#pragma once
// LevelOutcome: watches the levels a session plays and keeps the result of the last one that
// ended (completed once its popup stored the next level, lost at the first game-over frame),
// for the headless outcome line. It also notices a level that goes on without end (a scene
// whose runner never reaches a finish, or none at all): a session of many levels must come to
// an end. Knows the game's shared state; added by the program only.

#include <chrono>
#include <functional>
#include <optional>

#include "engine/core/EngineModule.h"
#include "engine/core/Object.h"

namespace qf {
class Engine;
}  // namespace qf

namespace quillfen {

struct FinishedLevel {
  int level = 0;
  bool completed = false;
  /// Still running when the frame limit came (neither completed nor lost).
  bool unfinished = false;
  int score = 0;
  float multiplier = 1.0f;
  /// Diamonds the level added to the store: those collected plus the multiplied score (0 for a
  /// lost level, which stores nothing).
  int diamondsWon = 0;
  /// Diamonds spent on upgrades at the level's start, before its first touch.
  int diamondsSpent = 0;
  /// The diamonds stored once the level ended (what the player owns).
  int diamondsStored = 0;
  /// The power level the level was played with (after the upgrades bought at its start).
  float power = 0.0f;
  /// The frame in which the level ended, and the frames the level took.
  long long frame = 0;
  long long framesPlayed = 0;
  /// The most ink the gauge held during the level.
  float peakInk = 0.0f;
  /// Wall-clock seconds from the level's first frame to its end.
  double wallSeconds = 0.0;
};

class LevelOutcome final : public qf::EngineModule {
 public:
  /// Called once for every level that ends (after the record is made).
  std::function<void(qf::Engine&, const FinishedLevel&)> onFinished;
  /// Called once when the level being played (or, without a game, the session) has gone on for
  /// `stallSeconds` of game time: its level number and the frames it took. 0 turns the watch off.
  std::function<void(qf::Engine&, int level, long long frames)> onStalled;
  double stallSeconds = 0.0;
  /// A level still running after this many frames is reported as unfinished (0: no limit), so
  /// that a level that cannot end (a painter fallen off the world never comes to rest) does
  /// not hold up a session of many levels.
  long long frameLimit = 0;

  void afterLateUpdate(qf::Engine& engine) override;

  /// The last level that ended, if any did.
  [[nodiscard]] const std::optional<FinishedLevel>& lastFinished() const { return last_; }
  /// Levels that ended in this session.
  [[nodiscard]] int finishedCount() const { return finished_; }

 private:
  qf::ObjectId watched_{};  // the GameManager of the level being watched (a handle: memory is reused)
  int storedDiamondsAtStart_ = 0;  // when the level was loaded
  int storedDiamondsAtRun_ = 0;    // when the run began: after the upgrades bought before it
  long long firstFrame_ = 0;
  double startTime_ = 0.0;  // game time
  float peakInk_ = 0.0f;
  std::chrono::steady_clock::time_point started_{};
  bool reported_ = false;
  bool stallReported_ = false;
  std::optional<FinishedLevel> last_;
  int finished_ = 0;
};

}  // namespace quillfen
