/*
 * Maps each easing to its tweeny curve and evaluates it statelessly: Default at progress 0.5 from
 * 0 to 10 gives 7.5.
 */
#include "engine/tween/Easing.h"

// tweeny's headers use these without including them.
#include <array>
#include <cmath>
#include <cstdint>
#include <tweeny.h>

namespace qf {

float ease(Easing easing, float progress, float from, float to) {
  switch (easing) {
    case Easing::Default: return tweeny::easing::quadraticOut.run(progress, from, to);
    case Easing::OutBack: return tweeny::easing::backOut.run(progress, from, to);
    case Easing::Linear: return tweeny::easing::linear.run(progress, from, to);
  }
  // Reached only by a value outside the enumerators.
  return tweeny::easing::quadraticOut.run(progress, from, to);
}

}  // namespace qf
