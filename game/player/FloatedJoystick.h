#pragma once
// FloatedJoystick: the steering control, a joystick placed wherever the finger comes down. Its
// base (`Background`) jumps to the press point, its knob (`Handle`) follows the finger within
// the base's radius (half its width), and the deflection, each axis in -1..1, is published as
// Horizontal() and Vertical(). The first pointer event of a level only starts the game.

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/player/JoystickDirection.h"

namespace qf {
class RectTransform;
template <class T>
class SchemaBuilder;
}  // namespace qf

class FloatedJoystick : public qf::Behaviour {
 public:
  qf::Ref<qf::RectTransform> Background;
  JoystickDirection joystickDirection = JoystickDirection::Both;
  qf::Ref<qf::RectTransform> Handle;
  /// Scale of the knob's travel (0..2); the published deflection does not depend on it.
  float HandleLimit = 1.0f;

  [[nodiscard]] float Horizontal() const { return input.x; }
  [[nodiscard]] float Vertical() const { return input.y; }

  void onPointerDown(const qf::PointerEvent& e) override;
  void onPointerDrag(const qf::PointerEvent& e) override;
  void onPointerUp(const qf::PointerEvent& e) override;

  /// The same steps with a screen point in pixels (what the pointer hooks call).
  void press(glm::vec2 p);
  void drag(glm::vec2 p);
  void release();

  static void describe(qf::SchemaBuilder<FloatedJoystick>& s);

 private:
  glm::vec2 input{0.0f};
  glm::vec2 JoyPosition{0.0f};

  // The base's size is read once per touch, at the press (only a new screen size changes it,
  // and a drag comes every frame): its width in pixels (twice the steering radius) and in
  // canvas units (the knob's travel).
  float baseWidthPixels_ = 0.0f;
  float baseWidth_ = 0.0f;

  void deflect(glm::vec2 p);
  void measureBase();
};
