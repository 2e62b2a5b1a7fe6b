#pragma once
// Movement: the runner. Each frame it does one thing: nothing before the first touch; the
// losing pose after a loss; steered running along the track; a one-second straight approach run
// once throw mode starts; the throwing stance; and, once the painter is thrown, a watch over it
// that lights the fireworks and starts the end-of-level popup when it comes to rest.
//
// Motion uses the character collider of its object with a constant fall speed (`gravity` is a
// speed, not an acceleration); the facing leans onto the ground normal found by GetAlignement.

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Animator;
class CharacterController;
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class FloatedJoystick;

class Movement : public qf::Behaviour {
 public:
  float moveSpeed = 15.0f;
  float gravity = -100.0f;
  /// Layers the ground ray may hit (bit n = layer n; -1: all). The game scene leaves out the
  /// track's tiles and gates (layers 8 and 9, -769): they are triggers standing around the
  /// runner's centre, which the ray ignores anyway, so it only looked through them.
  int mask = -1;
  qf::Ref<FloatedJoystick> floatedJoystick;
  qf::Ref<qf::Animator> playerAnimator;
  qf::Ref<qf::GameObject> fireWork;
  qf::Ref<qf::GameObject> fireWorkBottom;
  qf::Ref<qf::GameObject> gameOverPanel;

  void start() override;
  void update() override;

  /// Casts 100 units along the character's own down axis and keeps the hit normal (a miss keeps
  /// the last one).
  void GetAlignement();

  /// The velocity of the last motion step (or the direction of this frame before it).
  [[nodiscard]] glm::vec3 velocity() const { return input; }

  static void describe(qf::SchemaBuilder<Movement>& s);

 private:
  qf::Ref<qf::CharacterController> controller;
  glm::vec3 input{0.0f};
  glm::vec3 normal{0.0f};
  bool isFirestLancer = false;
  float timeBeforLance = 0.0f;
  bool timeToGoLancer = false;
  bool isPopupScoreActived = false;

  void setFlag(std::string_view name, bool value);
  void face(const glm::vec3& direction, bool smoothed);
  void motionStep();
  /// Whether the ground ray finds ground after a horizontal `step` from here (and a body's
  /// width beyond it).
  [[nodiscard]] bool groundUnder(const glm::vec3& step) const;
  [[nodiscard]] float painterSpeed() const;
  /// A thrown painter that has fallen far below the track is made kinematic (at rest), so a
  /// throw past the end of the ground still ends the level.
  void holdPainterFallenOffWorld();
};
