#pragma once
// Throw: on the painter assembly; launches it as a simulated body with a force along its forward
// direction, applied over one physics step, under the finale's gravity of -9.81.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Rigidbody;
template <class T>
class SchemaBuilder;
}  // namespace qf

class Throw : public qf::Behaviour {
 public:
  void start() override;
  /// Launches the assembly with force `f` (N) along its forward axis.
  void go(float f);

  static void describe(qf::SchemaBuilder<Throw>& s);

 private:
  qf::Ref<qf::Rigidbody> rb;
};
