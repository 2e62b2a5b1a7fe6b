#pragma once
// GateSymbol: the "+" or "-" on a size gate, matching what the gate does. The generator turns
// some gates of the one gate template into shrink gates after they are copied, so the symbol is
// read from the gate's Increaser when it first runs.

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

  void start() override;

  static void describe(qf::SchemaBuilder<GateSymbol>& s);
};
