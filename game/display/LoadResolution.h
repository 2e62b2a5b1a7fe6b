#pragma once
// LoadResolution: renders the game at 80 % of the device's screen, chosen on the first launch
// and remembered in the settings store ("width", "height"; a "height" of 1 means not chosen). A
// stored size the device cannot render is chosen again and rewritten, with a warning.

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class LoadResolution : public qf::Behaviour {
 public:
  void awake() override;

  static void describe(qf::SchemaBuilder<LoadResolution>& s);
};
