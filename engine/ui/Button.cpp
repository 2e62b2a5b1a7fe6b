/*
 * Turns a press followed by a release into one call of a named operation. The press only arms the
 * button; the release disarms it, checks the position and goes through click(), which can also be
 * called directly and then leaves the click count alone.
 */
#include "engine/ui/Button.h"

#include <spdlog/spdlog.h>

#include "engine/core/OperationCall.h"
#include "engine/core/PointerEvent.h"
#include "engine/ui/RectTransform.h"

namespace qf {

bool Button::click() {
  GameObject* obj = target ? target.get() : &gameObject();
  int called = 0;
  if (obj && !operation.empty())
    called = invokeOperation(*obj, {.operation = operation, .argument = argument, .componentType = component,
                                    .firstOnly = true, .context = "button"});
  // The flag is never reset, so later failures of this button stay silent, even with another
  // operation.
  if (called == 0 && !reported_) {
    reported_ = true;
    spdlog::warn("button '{}': no component{}{} with operation '{}' on '{}'", gameObject().name(),
                 component.empty() ? "" : " of type ", component, operation, obj ? obj->name() : "<missing target>");
  }
  return called > 0;
}

void Button::onPointerDown(const PointerEvent& /*e*/) { pressed_ = interactable; }

void Button::onPointerUp(const PointerEvent& e) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  // Checked again because the button may have been disabled while held.
  if (!wasPressed || !interactable) return;
  // A release dragged off the button cancels the click, as players expect.
  const RectTransform* rt = gameObject().getComponent<RectTransform>();
  // Without a RectTransform there is no position test and the release counts.
  if (rt && !rt->screenRect().contains(e.position)) return;
  // Counted before the call, so the operation sees the new count, and a click that finds no
  // operation counts too.
  ++clickCount_;
  click();
}

void Button::describe(SchemaBuilder<Button>& s) {
  s.field("target", &Button::target)
      .field("component", &Button::component)
      .field("operation", &Button::operation)
      .field("argument", &Button::argument)
      .field("interactable", &Button::interactable)
      .op("click", &Button::clickOp);
}

}  // namespace qf
