#pragma once
// NextLevelLabel: shows the number of the level after the one being played (the right end of
// the progress bar).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class NextLevelLabel : public qf::Behaviour {
 public:
  qf::Ref<qf::Text> label;

  void update() override;

  static void describe(qf::SchemaBuilder<NextLevelLabel>& s);
};
