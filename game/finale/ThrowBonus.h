#pragma once
// ThrowBonus: the moments of the throwing animation, called by its events: `begin` shows the
// inert copy of the painter, `go` rates the gauge, freezes it and launches the real painter, and
// `getWaitForScore` (once the painter has picked up speed) opens the runner's landing watch.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class ThrowBonus : public qf::Behaviour {
 public:
  qf::Ref<qf::GameObject> panelGood;
  qf::Ref<qf::Text> textGood;
  qf::Ref<qf::GameObject> TapText;

  void begin();
  void go();
  void getWaitForScore();

  /// The rating text for gauge value p ("" below 0.4: no panel).
  [[nodiscard]] static const char* ratingFor(float p);

  static void describe(qf::SchemaBuilder<ThrowBonus>& s);
};
