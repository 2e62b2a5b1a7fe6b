/*
 * Copies the pointer's held state to a list of images once a frame, in the late update.
 */
#include "game/display/ShowWhileTouched.h"

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"

void ShowWhileTouched::lateUpdate() {
  const qf::Input* input = engine().module<qf::Input>();
  // Without an input module this is false, so the images are hidden.
  const bool held = input && input->pointerHeld();
  for (const qf::Ref<qf::Image>& g : graphics)
    if (qf::Image* image = g.get()) image->setEnabled(held);
}

void ShowWhileTouched::describe(qf::SchemaBuilder<ShowWhileTouched>& s) { s.field("graphics", &ShowWhileTouched::graphics); }
