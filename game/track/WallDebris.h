#pragma once
// WallDebris: clears away the loose blocks of a burst breakable wall (the Wall on the same
// object). Released blocks are pushed along by the runner; left to the simulation, one can ride
// ahead of the roller for hundreds of units and lie in the throw lane, where the thrown roller
// trips over it and the throw no longer rewards the gauge. So, `lifetime` seconds after the
// burst, every block shrinks away over `fadeTime` seconds and is destroyed: the collapse is
// seen in full, and nothing of it reaches the bonus ground. Blocks keep tumbling while they
// shrink. A wall that has not burst is left alone.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class WallDebris : public qf::Behaviour {
 public:
  /// Seconds from the burst until the blocks start to shrink.
  float lifetime = 1.2f;
  /// Seconds the blocks take to shrink to nothing; then they are destroyed.
  float fadeTime = 0.35f;

  void update() override;

  static void describe(qf::SchemaBuilder<WallDebris>& s);

 private:
  struct Block {
    qf::Ref<qf::GameObject> object;
    glm::vec3 scale;  // its local scale at the burst
  };
  std::vector<Block> blocks_;
  float sinceBurst_ = 0.0f;
  bool burst_ = false;
  bool cleared_ = false;
};
