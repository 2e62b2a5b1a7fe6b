#pragma once
// pfPOINT: sits on a "+1" point label; removePoint() takes the label off the screen. The label
// template's animation calls it at its end, so every label removes itself; the label is put
// away (deactivated) for the level's label pool to show again (PointLabelPool).

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class pfPOINT : public qf::Behaviour {
 public:
  /// Deactivates the label's own object, which puts it back in the pool.
  void removePoint();

  /// The operation removePoint, for animation events.
  static void describe(qf::SchemaBuilder<pfPOINT>& s);
};
