#pragma once
// SoundToggle: the on-screen sound switch. Its button calls `toggle`, which mutes or unmutes the
// audio module and remembers the choice in the settings store ("soundMuted"), so the next session
// starts the way the player left it. The icon's label and colour show the state.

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

  /// Applies the stored choice.
  void start() override;
  /// Flips the sound and stores the choice.
  void toggle();
  [[nodiscard]] bool muted() const { return muted_; }

  static void describe(qf::SchemaBuilder<SoundToggle>& s);

 private:
  bool muted_ = false;
  void show();
};
