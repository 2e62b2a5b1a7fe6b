#pragma once
// EndAnimationGood: hides the rating panel when its animation ends (an animation event).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class EndAnimationGood : public qf::Behaviour {
 public:
  qf::Ref<qf::GameObject> PanelGood;

  void EndAnimation();

  static void describe(qf::SchemaBuilder<EndAnimationGood>& s);
};
