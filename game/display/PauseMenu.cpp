/*
 * Forwards pause and quit requests to the engine, and sets the panel from the engine's actual
 * paused state instead of from the request.
 */
#include "game/display/PauseMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/input/Input.h"

void PauseMenu::pause() { engine().setPaused(true); }

void PauseMenu::resume() { engine().setPaused(false); }

void PauseMenu::quit() { engine().requestQuit(0); }

// The key flips the requested state, not the current one, so a request still waiting for the next
// frame is what gets reversed.
void PauseMenu::update() {
  // SDL names a phone's Back key "AC Back"; on a desktop it is Esc.
  if (const qf::Input* input = engine().module<qf::Input>(); input && (input->keyPressed("escape") || input->keyPressed("ac back")))
    engine().setPaused(!engine().pauseRequested());
  if (qf::GameObject* p = panel.get(); p && p->activeSelf() != engine().paused()) p->setActive(engine().paused());
}

void PauseMenu::describe(qf::SchemaBuilder<PauseMenu>& s) {
  s.field("panel", &PauseMenu::panel).op("pause", &PauseMenu::pause).op("resume", &PauseMenu::resume).op("quit", &PauseMenu::quit);
}
