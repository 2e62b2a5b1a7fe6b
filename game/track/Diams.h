#pragma once
// Diams: the diamond on a tile (the tile's `diams` child). The painter collects it once: one more
// diamond, a pink colour burst left where it was taken, and the diamond goes (in edit mode it
// stays, inert).

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class Diams : public qf::Behaviour {
 public:
  /// Scale of the burst left behind.
  static constexpr float kBurstScale = 2.0f;

  /// Collection by the painter (once).
  void onTriggerEnter(qf::Collider& other) override;

  /// True once collected.
  [[nodiscard]] bool collected() const { return isValid; }

  /// No public fields; registered so that tile copies carry it.
  static void describe(qf::SchemaBuilder<Diams>& s);

 private:
  bool isValid = false;
};
