/*
 * Spawns a batch of reward icons at this object's position and gives each its own two-step move,
 * first to a random point and then to the destination. The tween system owns the timing from
 * there, and a completion callback removes the icon.
 */
#include "game/finale/RewardEffect.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/services/Random.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"

void RewardEffect::animateReward() {
  if (!rewardPf) return;
  qf::TweenSystem* tweens = engine().module<qf::TweenSystem>();
  const glm::vec3 p = transform().position();
  // An amount of zero or less spawns nothing.
  for (int i = 0; i < amount; ++i) {
    qf::GameObject& icon = scene().instantiate(*rewardPf, p, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent.get());
    // Up to 150 units either way: an object at x = 400 scatters its icons between 250 and 550. The
    // order of these four draws decides which random value goes where, so swapping them changes
    // the result for a given seed.
    const float x = qf::Random::range(p.x - 150.0f, p.x + 150.0f);
    const float y = qf::Random::range(p.y - 150.0f, p.y + 150.0f);
    const float first = qf::Random::range(0.3f, 0.6f);
    const float second = qf::Random::range(0.25f, 0.5f);
    // Without a destination the icons fly back to where they started.
    const glm::vec3 end = destination ? destination->transform().position() + glm::vec3(xOffset, 0.0f, 0.0f) : p;
    // With nothing to move the icon or report its arrival, it would stay in the scene, so it is
    // removed at once. The random draws have been made by then, so the generator advances equally
    // either way.
    if (!tweens) {
      scene().destroy(icon);
      continue;
    }
    const qf::Ref<qf::GameObject> target(&icon);
    qf::TweenSequence sequence;
    sequence.append(qf::MoveTweenDesc{.target = target, .to = {x, y, 0.0f}, .duration = first, .easing = qf::Easing::OutBack})
        .append(qf::MoveTweenDesc{.target = target, .to = end, .duration = second, .easing = qf::Easing::Linear});
    // The callback holds a Ref and tests it, because the icon may have been destroyed by something
    // else before the sequence ends.
    sequence.onComplete([target] {
      if (target) target->scene().destroy(*target);
    });
    tweens->play(std::move(sequence));
  }
}

void RewardEffect::describe(qf::SchemaBuilder<RewardEffect>& s) {
  s.field("rewardPf", &RewardEffect::rewardPf)
      .field("destination", &RewardEffect::destination)
      .field("parent", &RewardEffect::parent)
      .field("amount", &RewardEffect::amount)
      .field("currentScore", &RewardEffect::currentScore)
      .field("currentScoreDiams", &RewardEffect::currentScoreDiams)
      .field("newScoreOrScoreText", &RewardEffect::newScoreOrScoreText)
      .op("animateReward", &RewardEffect::animateReward);
}
