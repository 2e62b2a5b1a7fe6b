#pragma once
// BreakableWallPlacer: the level designer's placement of breakable walls. Once the generator has
// built the level, it stands `count` walls across the track, each on a row with no gate and no
// diamond (a wall there would hide them), away from the start, the colour wall and the finish.
// The rows follow from the level number through a generator of its own, so the same level
// always has its walls in the same places and the shared seeded generator -- whose sequence
// makes the level -- is never drawn from.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class PlaqueGenerator;

class BreakableWallPlacer : public qf::Behaviour {
 public:
  qf::Ref<PlaqueGenerator> generator;
  /// The wall template (a Wall with its blocks).
  qf::Ref<qf::GameObject> wallPf;
  /// Walls per level.
  int count = 2;
  /// Rows a wall may stand on, and the fewest rows between two walls.
  int firstRow = 16;
  int lastRow = 112;
  int minGap = 20;
  /// Rows kept clear on either side of the colour wall.
  int colourWallMargin = 4;

  void update() override;

  /// The rows walls stand on, ascending (empty until placed).
  [[nodiscard]] const std::vector<int>& rows() const { return rows_; }

  static void describe(qf::SchemaBuilder<BreakableWallPlacer>& s);

 private:
  bool placed_ = false;
  std::vector<int> rows_;
};
