#include "LevelOutcome.h"

#include "engine/core/Engine.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"
#include "game/control/GameManager.h"
#include "game/ink/IncreaseEncre.h"

#include <algorithm>

namespace quillfen {

void LevelOutcome::afterLateUpdate(qf::Engine& engine) {
  GameManager* gm = GameManager::instance.get();
  const qf::SettingsStore* store = engine.module<qf::SettingsStore>();
  const long long frame = static_cast<long long>(engine.time().frameCount);
  if (gm && gm->objectId() != watched_) {  // a new level began
    watched_ = gm->objectId();
    reported_ = false;
    stallReported_ = false;
    storedDiamondsAtStart_ = store ? store->get(SettingsKeys::NbDiams) : 0;
    storedDiamondsAtRun_ = storedDiamondsAtStart_;
    firstFrame_ = frame;
    startTime_ = engine.time().time;
    peakInk_ = 0.0f;
    started_ = std::chrono::steady_clock::now();
  }
  // Counted from the level's first frame (from the session's without a game), up to the reload
  // that starts the next level, so a level whose end never leads on is caught too.
  if (onStalled && stallSeconds > 0.0 && !stallReported_ && engine.time().time - startTime_ >= stallSeconds) {
    stallReported_ = true;
    onStalled(engine, GameManager::currentLevelIndex, frame - firstFrame_);
  }
  if (!gm) return;
  // Purchases happen only while the upgrade panel is up, before the first touch.
  if (!gm->isGameStarted && store) storedDiamondsAtRun_ = store->get(SettingsKeys::NbDiams);
  if (gm->increase && gm->increase->encreModel()) peakInk_ = std::max(peakInk_, gm->increase->encreModel()->amount());
  const bool outOfTime = frameLimit > 0 && frame - firstFrame_ + 1 >= frameLimit;
  if (reported_ || !(GameManager::levelCompleted || GameManager::gameOver || outOfTime)) return;
  reported_ = true;
  ++finished_;
  FinishedLevel f;
  f.level = GameManager::currentLevelIndex;
  f.completed = GameManager::levelCompleted;
  f.unfinished = !GameManager::levelCompleted && !GameManager::gameOver;
  f.score = gm->score;
  f.multiplier = gm->multi;
  f.diamondsStored = store ? store->get(SettingsKeys::NbDiams) : 0;
  f.diamondsWon = f.completed ? f.diamondsStored - storedDiamondsAtRun_ : 0;
  f.diamondsSpent = storedDiamondsAtStart_ - storedDiamondsAtRun_;
  f.power = gm->powerStatBonus;
  f.frame = frame;
  f.framesPlayed = f.frame - firstFrame_ + 1;
  f.peakInk = peakInk_;
  f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  last_ = f;
  if (onFinished) onFinished(engine, f);
}

}  // namespace quillfen
