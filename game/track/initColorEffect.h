#pragma once
// initColorEffect: the colour burst, a particle effect of five emitters (one on the burst's own
// object and p1..p4). init() gives all of them the palette's painter colour of one track colour,
// so a burst shows exactly the colour the painter takes from a wall of that colour.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/common/ColorWallType.h"

namespace qf {
class ParticleEmitter;
template <class T>
class SchemaBuilder;
}  // namespace qf

class initColorEffect : public qf::Behaviour {
 public:
  qf::Ref<qf::ParticleEmitter> p1;
  qf::Ref<qf::ParticleEmitter> p2;
  qf::Ref<qf::ParticleEmitter> p3;
  qf::Ref<qf::ParticleEmitter> p4;

  /// Sets the start colour of the five emitters (own object first, then p1..p4). A value outside
  /// the seven colours, or no GameManager for the palette, leaves them as they are.
  void init(ColorWallType colorWallType);

  /// Fields for scene files, copies and dumps.
  static void describe(qf::SchemaBuilder<initColorEffect>& s);
};
