#pragma once
// pfPOINT: sits on a "+1" point label; removePoint() destroys the label. The label template's
// animation calls it at its end, so every label removes itself.

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class pfPOINT : public qf::Behaviour {
 public:
  /// Destroys the label's own object (at the end of the frame).
  void removePoint();

  /// The operation removePoint, for animation events.
  static void describe(qf::SchemaBuilder<pfPOINT>& s);
};
