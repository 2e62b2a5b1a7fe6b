#pragma once
// ChangeColor: a colour-change wall across the track.
//
// When the wall is created it picks its colour from the level number alone, never the painter's
// start colour: it repeats the start-colour draw (same seed, same range) to know which index to
// avoid. The pick reseeds the shared generator, in the middle of the level build; what is drawn
// afterwards without a reseed continues from the state the pick leaves. When the painter runs
// through the wall (once), the painter takes the wall's colour, a burst of that colour goes off
// around the player and follows it, and the speed boost starts afresh on the GameManager.
// The wall removes itself once the player is more than 14 units past it.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/common/ColorWallType.h"

namespace qf {
class MeshRenderer;
class ParticleEmitter;
template <class T>
class SchemaBuilder;
}  // namespace qf

class ChangeColor : public qf::Behaviour {
 public:
  /// How far (world units along z) the player must be past the wall before it goes.
  static constexpr float kRemoveDistance = 14.0f;
  /// Height of the burst above the track and its scale.
  static constexpr float kBurstHeight = 2.0f;
  static constexpr float kBurstScale = 2.0f;

  /// The wall's colour (whatever the template holds is replaced on creation).
  ::ColorWallType ColorWallType = ::ColorWallType::GREEN;
  /// The wall's particle emitter.
  qf::Ref<qf::ParticleEmitter> particleSystem;
  /// Set by the generator when it places the level's first wall; nothing reads it.
  bool isFirstWall = false;

  /// The colour a wall of level `level` takes, as an index of the colour draw order (0..6).
  /// Reseeds the shared generator (two or more reseed-and-draw calls).
  static int pickColorIndex(int level);

  /// Colour pick and look (see the file comment).
  void awake() override;
  /// Removal once the player is more than 14 units past the wall.
  void update() override;
  /// Recolours the painter, bursts and restarts the speed boost (once, painter only).
  void onTriggerEnter(qf::Collider& other) override;
  /// Diagnostic set-up: fetches the renderer and logs "awake color type = NAME".
  void Awake2();

  /// True once the wall has recoloured the painter.
  [[nodiscard]] bool used() const { return isUsed; }

  /// Fields for scene files, copies and dumps.
  static void describe(qf::SchemaBuilder<ChangeColor>& s);

 private:
  qf::Ref<qf::MeshRenderer> meshRenderer;
  bool isUsed = false;
};
