#include "LevelOutcome.h"

#include "engine/core/Engine.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"
#include "game/control/GameManager.h"

namespace quillfen {

void LevelOutcome::afterLateUpdate(qf::Engine& engine) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const qf::SettingsStore* store = engine.module<qf::SettingsStore>();
  if (gm != watched_) {  // a new level began
    watched_ = gm;
    reported_ = false;
    storedDiamondsAtStart_ = store ? store->getInt(SettingsKeys::NbDiams, 0) : 0;
  }
  if (reported_ || !(GameManager::levelCompleted || GameManager::gameOver)) return;
  reported_ = true;
  ++finished_;
  FinishedLevel f;
  f.level = GameManager::currentLevelIndex;
  f.completed = GameManager::levelCompleted;
  f.score = gm->score;
  f.multiplier = gm->multi;
  f.diamondsWon = f.completed && store ? store->getInt(SettingsKeys::NbDiams, 0) - storedDiamondsAtStart_ : 0;
  f.frame = static_cast<long long>(engine.time().frameCount);
  last_ = f;
}

}  // namespace quillfen
