#pragma once
// HudClearance: keeps a text label drawn in the 3D scene (a multiplier gate's "x2") from
// covering the screen's own texts. `bands` are horizontal strips of the screen, as fractions of
// its height from the bottom (0) to the top (1), where the HUD shows something: the score and
// progress bar at the top, the power gauge, "TAP TAP !" and the rating lower down. While the
// label's anchor shows inside a band it is hidden; over `margin` either side of a band it fades,
// so a label scrolling down the screen gives way instead of popping. Its designer colour is
// kept otherwise. Runs after the camera has moved (late update, created after it).

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class HudClearance : public qf::Behaviour {
 public:
  /// Screen strips kept clear: (bottom, top), fractions of the screen height from the bottom.
  std::vector<glm::vec2> bands;
  /// Height (fraction of the screen) over which the label fades in and out beside a band.
  float margin = 0.04f;

  void start() override;
  void lateUpdate() override;

  /// How visible a label at height `y` (fraction from the bottom) is: 0 in a band, 1 clear of
  /// every band by `margin`, linear in between.
  [[nodiscard]] float visibilityAt(float y) const;

  static void describe(qf::SchemaBuilder<HudClearance>& s);

 private:
  qf::Color designed_{};
  bool started_ = false;
};
