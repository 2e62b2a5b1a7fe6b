#pragma once
// BonusXP: a multiplier gate on the bonus ground that the thrown painter flies over. Passing it
// makes its multiplier the end-of-level score multiplier. Unlike the other pieces it has no
// once-only guard: every pass applies it again, so the last gate passed wins. A gate whose
// multiStr is "0" grants nothing and never reacts.

#include <string>

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class BonusXP : public qf::Behaviour {
 public:
  /// The multiplier this gate grants.
  float multi = 1.0f;
  /// The multiplier as shown; "0" marks a gate that grants nothing.
  std::string multiStr = "1";

  /// Shows multiStr on the gate's first 3D text label (unless "0").
  void awake() override;
  /// Applies the multiplier when the painter passes.
  void onTriggerEnter(qf::Collider& other) override;

  /// True once the painter has passed the gate.
  [[nodiscard]] bool passed() const { return isValid; }

  /// Fields for scene files, copies and dumps.
  static void describe(qf::SchemaBuilder<BonusXP>& s);

 private:
  bool isValid = false;
};
