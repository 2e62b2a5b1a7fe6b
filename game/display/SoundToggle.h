#pragma once
// SoundToggle: an on-screen sound switch. Its button calls `toggle`, which mutes or unmutes the
// audio module and remembers the choice in the settings store ("soundMuted"), so the next session
// starts the way the player left it (the stored choice is applied before the music starts, see
// Sounds::setUp). The label and colour show the stored state; several switches (the HUD's and
// the pause panel's) stay in step, and they answer while the game is paused.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace qf {
class Image;
class Text;
template <class T>
class SchemaBuilder;
}  // namespace qf

class SoundToggle : public qf::Behaviour {
 public:
  qf::Ref<qf::Text> label;
  qf::Ref<qf::Image> background;
  std::string onText = "SOUND ON";
  std::string offText = "SOUND OFF";
  qf::Color onColor = qf::Color::fromBytes(0, 0, 0, 90);
  qf::Color offColor = qf::Color::fromBytes(200, 40, 80, 200);

  SoundToggle() { setRunsWhilePaused(true); }

  /// Applies the stored choice and shows it.
  void start() override;
  /// Flips the sound and stores the choice.
  void toggle();
  /// The stored choice (false without a store).
  [[nodiscard]] bool muted() const;

  static void describe(qf::SchemaBuilder<SoundToggle>& s);

 private:
  void update() override;
  void show(bool muted);
  bool shownMuted_ = false;
};
