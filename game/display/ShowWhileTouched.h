#pragma once
// ShowWhileTouched: shows its graphics only while the finger is down (the joystick's base and
// knob appear under the finger and vanish when it lifts).

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Image;
template <class T>
class SchemaBuilder;
}  // namespace qf

class ShowWhileTouched : public qf::Behaviour {
 public:
  std::vector<qf::Ref<qf::Image>> graphics;

  void lateUpdate() override;

  static void describe(qf::SchemaBuilder<ShowWhileTouched>& s);
};
