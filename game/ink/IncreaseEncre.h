#pragma once
// IncreaseEncre: the ink gauge. Every frame it turns the ink into the painter's size level and
// reports it to its listener (the level's game control), says when that level changed so the painter is
// rescaled, draws the ink on a fill image and reports the ink running out below zero.
//
// The level search walks thresholds 100, 99.1, 98.2, ... 10.9 (computed in double) against the
// ink percent (a float widened to double). Because of that mix an ink whose decimal value is a
// threshold but whose float lies just below it falls into the next band: 99.1 gives level 83,
// not 84. Levels depend on it, so keep the types as they are.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/ink/Encre.h"

namespace qf {
class Image;
template <class T>
class SchemaBuilder;
}  // namespace qf

class InkListener;

class IncreaseEncre : public qf::Behaviour {
 public:
  /// The gauge on the screen; its fill fraction shows the normalized ink.
  qf::Ref<qf::Image> imgEncre;
  /// Who hears of the size level and of the ink running out: a behaviour that is an
  /// InkListener (the level's shared game control sets itself here).
  /// Without one the gauge measures the ink and draws it, and reports to nobody.
  qf::Ref<qf::Behaviour> sizeListener;

  /// A gauge without its ink model yet: awake() creates it (50 ink).
  IncreaseEncre() = default;
  /// A copy gets its own ink (made when the copy is created), never the original's.
  IncreaseEncre(const IncreaseEncre& other)
      : qf::Behaviour(other), imgEncre(other.imgEncre), sizeListener(other.sizeListener) {}

  /// Creates the ink model (50 ink).
  void awake() override;
  /// Reports the size level 6 (overwritten by the first gauge step).
  void start() override;
  /// The gauge step: size search, rescale on a change, fill image.
  void update() override;

  /// +`amount` ink over 0.1 s and, at once, one counted growth of the painter.
  void ChangeEncre(int amount);
  /// Takes `amount` ink at once.
  void decreaseMaluseEncre(float amount);
  /// Adds `amount` ink at once.
  void increaseMaluseEncre(float amount);

  /// The ink model; nullptr before awake().
  [[nodiscard]] Encre* encreModel() const { return encre.get(); }

  /// Fields and operations for scene files, copies and animation events.
  static void describe(qf::SchemaBuilder<IncreaseEncre>& s);

 private:
  [[nodiscard]] InkListener* listener() const;

  std::unique_ptr<Encre> encre;
  float time = 0.0f;  // kept from the designer's class; unused
  int currentLevelPaint = 17;  // the size level applied in the previous frame
};
