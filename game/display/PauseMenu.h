#pragma once
// PauseMenu: the pause panel. Esc (a phone's Back key) pauses the game and a second press goes
// on; the panel's buttons resume, switch the sound and quit. Whatever pauses the engine -- this
// key, or the platform when the window loses the focus or is minimised -- opens the panel, so a
// player coming back finds the game waiting under it. While paused, game time stands still
// (qf::Engine::setPaused); this behaviour is one of the few that still run.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class PauseMenu : public qf::Behaviour {
 public:
  /// Shown exactly while the game is paused; it should cover the screen with a raycast target,
  /// so that no press reaches the game beneath it.
  qf::Ref<qf::GameObject> panel;

  PauseMenu() { setRunsWhilePaused(true); }

  /// Pauses the game from the next frame on.
  void pause();
  /// Goes on from the next frame on (the press on the button is not seen by the game).
  void resume();
  /// Ends the session (progress is already saved at every step that changes it).
  void quit();

  static void describe(qf::SchemaBuilder<PauseMenu>& s);

 private:
  void update() override;
};
