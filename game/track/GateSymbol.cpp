/*
 * Sets a gate's sign text from its Increaser, through one helper shared by awake and start so that
 * the later call corrects the earlier.
 */
#include "game/track/GateSymbol.h"

#include "engine/core/Schema.h"
#include "engine/render/TextMesh.h"
#include "game/track/Increaser.h"

void GateSymbol::awake() { showKind(); }

void GateSymbol::start() { showKind(); }

void GateSymbol::showKind() {
  const Increaser* g = gate.get();
  // The text stays as it was if either reference is empty. The minus is U+2212, not the ASCII
  // hyphen, so the font must have that glyph.
  if (qf::TextMesh* t = symbol.get(); t && g) t->text = g->isIncrease ? "+" : "\u2212";
}

void GateSymbol::describe(qf::SchemaBuilder<GateSymbol>& s) {
  s.field("gate", &GateSymbol::gate).field("symbol", &GateSymbol::symbol);
}
