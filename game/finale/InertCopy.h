#pragma once
// InertCopy: sits on the inert copy of the painter assembly (GameManager ContainerFactice) and
// makes it look like the real painter the moment it is shown. The real one has grown with the
// ink and its roller has been moved under its body for the stance, while the copy still has
// the designer's level-1 shape; so, when the copy's object is activated, each of its `parts`
// takes the world pose (position, rotation and scale) of the matching object of `originals`.
// The colour is ThrowBonus's business (it shares the roller's material). Pairs with a missing
// side are skipped; the shorter array decides how many pairs there are.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class InertCopy : public qf::Behaviour {
 public:
  /// The copy's pieces (under this object).
  std::vector<qf::Ref<qf::GameObject>> parts;
  /// The real painter's pieces, in the same order.
  std::vector<qf::Ref<qf::GameObject>> originals;

  /// Poses every part as its original now.
  void matchOriginals();

  static void describe(qf::SchemaBuilder<InertCopy>& s);

 protected:
  void onEnable() override;
};
