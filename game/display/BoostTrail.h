#pragma once
// BoostTrail: shows the colour wall's speed boost. While the runner has extra speed its emitter
// streams speed streaks behind the painter, as thick as the boost is strong, and its `glow`
// (a ring under the runner) shows; both go when the boost has worn off.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class ParticleEmitter;
template <class T>
class SchemaBuilder;
}  // namespace qf

class BoostTrail : public qf::Behaviour {
 public:
  /// The streaks; their emission rate follows the boost.
  qf::Ref<qf::ParticleEmitter> streaks;
  /// Streaks per second at the boost's full strength.
  float fullRate = 90.0f;
  /// Shown while boosting; may be absent.
  qf::Ref<qf::GameObject> glow;

  void lateUpdate() override;

  static void describe(qf::SchemaBuilder<BoostTrail>& s);
};
