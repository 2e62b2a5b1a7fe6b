#pragma once
// RewardEffect: on the end-of-level panel. Holds the three labels the popup fills and plays the
// reward animation: `amount` icons scatter around the panel (out-back) and fly on to the
// destination (linear), each destroyed when it arrives. Every icon draws x, y and its two
// durations, in that order, from the shared generator.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class RewardEffect : public qf::Behaviour {
 public:
  qf::Ref<qf::GameObject> rewardPf;
  qf::Ref<qf::GameObject> destination;
  qf::Ref<qf::GameObject> parent;
  int amount = 0;
  qf::Ref<qf::Text> currentScore;
  qf::Ref<qf::Text> currentScoreDiams;
  qf::Ref<qf::Text> newScoreOrScoreText;

  /// Plays the animation once (the panel's own animation calls it when it shows).
  void animateReward();

  static void describe(qf::SchemaBuilder<RewardEffect>& s);

 private:
  float xOffset = 45.0f;
};
