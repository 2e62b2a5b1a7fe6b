#pragma once
// LevelOutcome: watches the levels a session plays and keeps the result of the last one that
// ended (completed once its popup stored the next level, lost at the first game-over frame),
// for the headless outcome line. Knows the game's shared state; added by the program only.

#include <optional>

#include "engine/core/EngineModule.h"

namespace quillfen {

struct FinishedLevel {
  int level = 0;
  bool completed = false;
  int score = 0;
  float multiplier = 1.0f;
  /// Diamonds the level added to the store: those collected plus the multiplied score (0 for a
  /// lost level, which stores nothing).
  int diamondsWon = 0;
  /// The frame in which the level ended.
  long long frame = 0;
};

class LevelOutcome final : public qf::EngineModule {
 public:
  void afterLateUpdate(qf::Engine& engine) override;

  /// The last level that ended, if any did.
  [[nodiscard]] const std::optional<FinishedLevel>& lastFinished() const { return last_; }
  /// Levels that ended in this session.
  [[nodiscard]] int finishedCount() const { return finished_; }

 private:
  const void* watched_ = nullptr;  // the GameManager of the level being watched
  int storedDiamondsAtStart_ = 0;
  bool reported_ = false;
  std::optional<FinishedLevel> last_;
  int finished_ = 0;
};

}  // namespace quillfen
