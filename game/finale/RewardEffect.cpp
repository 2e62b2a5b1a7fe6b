#include "game/finale/RewardEffect.h"

#include "engine/core/Schema.h"
#include "engine/ui/Text.h"

void RewardEffect::describe(qf::SchemaBuilder<RewardEffect>& s) {
  s.field("newScoreOrScoreText", &RewardEffect::newScoreOrScoreText)
      .field("currentScore", &RewardEffect::currentScore)
      .field("currentScoreDiams", &RewardEffect::currentScoreDiams);
}
