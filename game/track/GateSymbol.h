#pragma once
// GateSymbol: the "+" or "-" on a size gate, matching what the gate does. The generator turns
// some gates of the one gate template into shrink gates after they are copied (before it wakes
// them), so the symbol is read from the gate's Increaser when the gate wakes, which is before it
// is first drawn, and again before its first frame step for a gate changed in between.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class TextMesh;
template <class T>
class SchemaBuilder;
}  // namespace qf

class Increaser;

class GateSymbol : public qf::Behaviour {
 public:
  qf::Ref<Increaser> gate;
  qf::Ref<qf::TextMesh> symbol;

  void awake() override;
  void start() override;

  static void describe(qf::SchemaBuilder<GateSymbol>& s);

 private:
  void showKind();
};
