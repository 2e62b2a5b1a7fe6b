/*
 * Turns pointer positions into a steering vector measured from the press point. A press fixes the
 * centre and measures the base, a drag recomputes the vector and a release clears it. Positions
 * are in pixels while the knob moves in canvas units, so two widths are kept.
 */
#include "game/player/FloatedJoystick.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Schema.h"
#include "engine/ui/RectTransform.h"
#include "game/control/GameManager.h"

void FloatedJoystick::onPointerDown(const qf::PointerEvent& e) { press(e.position); }
void FloatedJoystick::onPointerDrag(const qf::PointerEvent& e) { drag(e.position); }
void FloatedJoystick::onPointerUp(const qf::PointerEvent& /*e*/) { release(); }

void FloatedJoystick::measureBase() {
  baseWidthPixels_ = Background ? Background->screenRect().size().x : 0.0f;
  baseWidth_ = Background ? Background->size().x : 0.0f;
}

void FloatedJoystick::deflect(glm::vec2 p) {
  // The event that starts the game returns before steering; later drags of the same touch steer
  // around its press point.
  if (GameManager::instance && !GameManager::instance->isGameStarted) {
    GameManager::instance->isGameStarted = true;
    return;
  }
  if (!(baseWidthPixels_ > 0.0f)) measureBase();  // a drag of a touch this control did not see begin
  const float r = 0.5f * baseWidthPixels_;
  if (!(r > 0.0f)) return;  // a base without width cannot steer
  const glm::vec2 d = p - JoyPosition;
  // With a radius of 100 pixels, a drag of 50 to the right gives 0.5 and one of 200 gives 1.
  // Dropping an axis below does not rescale the other: a diagonal pull past the rim leaves about
  // 0.71.
  input = glm::length(d) > r ? glm::normalize(d) : d / r;
  if (joystickDirection == JoystickDirection::Horizontal) input.y = 0.0f;
  if (joystickDirection == JoystickDirection::Vectical) input.x = 0.0f;
  // The base's width in canvas units, like the knob's anchored position.
  if (Handle && Background) Handle->setAnchoredPosition(input * (baseWidth_ * 0.5f * HandleLimit));
}

void FloatedJoystick::press(glm::vec2 p) {
  JoyPosition = p;
  if (Background) Background->gameObject().transform().setPosition({p.x, p.y, 0.0f});
  measureBase();
  // The point equals the centre here, so this can at most start the game or zero the vector.
  deflect(p);
  if (Handle) Handle->setAnchoredPosition({0.0f, 0.0f});
}

void FloatedJoystick::drag(glm::vec2 p) { deflect(p); }

void FloatedJoystick::release() {
  input = {0.0f, 0.0f};
  if (Handle) Handle->setAnchoredPosition({0.0f, 0.0f});
}

void FloatedJoystick::describe(qf::SchemaBuilder<FloatedJoystick>& s) {
  s.field("Background", &FloatedJoystick::Background)
      .field("joystickDirection", &FloatedJoystick::joystickDirection)
      .field("Handle", &FloatedJoystick::Handle)
      .field("HandleLimit", &FloatedJoystick::HandleLimit);
}
