#pragma once
// TapToContinue: on the end-of-level panel. Shows its prompt ("TAP TO CONTINUE") only once a tap
// does go on, that is once the popup has marked the level completed, and then lets it breathe
// (a slow scale pulse) so the eye finds it. Before that the panel is still counting and a tap
// does nothing, so no prompt is shown.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class TapToContinue : public qf::Behaviour {
 public:
  /// The prompt object; inactive until the level is completed.
  qf::Ref<qf::GameObject> prompt;
  /// Pulses per second of the prompt's scale once shown.
  float pulseRate = 1.2f;
  /// How far the scale swings either side of 1 (0.06: from 0.94 to 1.06).
  float pulseDepth = 0.06f;

  /// After routines: the popup marks the level completed in a routine step, and the prompt shows
  /// in that same frame.
  void lateUpdate() override;

  static void describe(qf::SchemaBuilder<TapToContinue>& s);

 private:
  float shownFor_ = 0.0f;
};
