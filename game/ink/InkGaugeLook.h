#pragma once
// InkGaugeLook: makes the ink gauge tell the truth about the margin. The gauge's own fill shows
// the ink up to full (IncreaseEncre); ink goes on rising above full, and this look shows that
// margin as an overfill band over the full bar. When the ink falls to `lowInk` or below (one
// shrink gate from losing) the fill turns `lowColor`, the gauge pulses, the `warning` shows and
// a warning sound plays once; it is heard again only after the ink has risen clear of the line.
// From the throw on the ink no longer matters, and the gauge does not warn.
// It changes no ink: it only reads the gauge.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Image;
template <class T>
class SchemaBuilder;
}  // namespace qf

class IncreaseEncre;

class InkGaugeLook : public qf::Behaviour {
 public:
  /// The ink gauge read.
  qf::Ref<IncreaseEncre> gauge;
  /// The gauge's fill (recoloured while low; its normal colour is the one it has at start).
  qf::Ref<qf::Image> fill;
  /// The overfill band: its fill fraction is the ink above full over `overfillSpan`.
  qf::Ref<qf::Image> overfill;
  /// Ink above full that fills the band completely.
  float overfillSpan = 200.0f;
  /// At or below this much ink the gauge warns (a shrink gate takes 40).
  float lowInk = 40.0f;
  /// The ink must rise this far above `lowInk` before a later fall warns (and sounds) again.
  float rearmMargin = 5.0f;
  /// The fill's colour while low.
  qf::Color lowColor = qf::Color::fromBytes(255, 60, 60);
  /// Pulses per second while low.
  float pulseRate = 3.0f;
  /// Scale swing of the gauge's object while low (0.12: from 1 to 1.12).
  float pulseDepth = 0.12f;
  /// Shown while low (a "LOW INK" label); may be absent.
  qf::Ref<qf::GameObject> warning;

  void start() override;
  void lateUpdate() override;

  /// True while the gauge warns.
  [[nodiscard]] bool isWarning() const { return warning_; }

  static void describe(qf::SchemaBuilder<InkGaugeLook>& s);

 private:
  qf::Color normalColor_{};
  bool warning_ = false;
  bool armed_ = true;  // a fall to low sounds; cleared by the sound, set again once clear of low
  float pulseTime_ = 0.0f;
};
