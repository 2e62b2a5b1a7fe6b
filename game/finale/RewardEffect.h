#pragma once
// RewardEffect: the end-of-level panel's behaviour. The popup (GameManager::goScorePopup) fills
// its three labels; the reward animation that flies diamond icons to the counter builds on the
// same class.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class RewardEffect : public qf::Behaviour {
 public:
  /// "NEW HIGHSCORE !" or "SCORE", set by the popup.
  qf::Ref<qf::Text> newScoreOrScoreText;
  /// The level's score before multiplication.
  qf::Ref<qf::Text> currentScore;
  /// "+" and the diamonds won; counts up from the score to the multiplied score.
  qf::Ref<qf::Text> currentScoreDiams;

  /// Fields for scene files and copies.
  static void describe(qf::SchemaBuilder<RewardEffect>& s);
};
