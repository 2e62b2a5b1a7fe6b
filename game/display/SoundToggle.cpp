/*
 * Keeps three things in agreement: the audio module's mute flag, the stored choice and this
 * switch's own look. A press writes the first two and redraws; the per-frame check redraws when
 * the flag differs from what was last drawn.
 */
#include "game/display/SoundToggle.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/SettingsKeys.h"
#include "game/common/Sounds.h"

void SoundToggle::start() {
  if (qf::AudioModule* audio = engine().module<qf::AudioModule>()) audio->setMuted(muted());
  // Drawn unconditionally: shownMuted_ begins as false, so with the sound on, update would see no
  // change and leave the designer's text and colour in place.
  show(muted());
}

bool SoundToggle::muted() const {
  const qf::SettingsStore* store = engine().module<qf::SettingsStore>();
  return store && store->get(SettingsKeys::soundMuted) != 0;
}

void SoundToggle::toggle() {
  const bool nowMuted = !muted();
  if (qf::AudioModule* audio = engine().module<qf::AudioModule>()) audio->setMuted(nowMuted);
  if (qf::SettingsStore* store = engine().module<qf::SettingsStore>()) store->set(SettingsKeys::soundMuted, nowMuted ? 1 : 0);
  // Comes after setMuted, so the click is heard when the sound is switched on; switching it off
  // stays silent.
  if (!nowMuted) Sounds::play(engine(), Sounds::Button);
  show(nowMuted);
}

void SoundToggle::update() {
  // Another switch may have flipped the sound. Every switch sets the audio module and the store
  // together, so the module's flag answers without a read of the store in every frame.
  const qf::AudioModule* audio = engine().module<qf::AudioModule>();
  if (const bool m = audio ? audio->muted() : muted(); m != shownMuted_) show(m);
}

void SoundToggle::show(bool isMuted) {
  // Recorded even when the label or background is missing, so update does not call this again
  // until the flag changes.
  shownMuted_ = isMuted;
  if (qf::Text* t = label.get()) t->setText(isMuted ? offText : onText);
  if (qf::Image* b = background.get()) b->color = isMuted ? offColor : onColor;
}

void SoundToggle::describe(qf::SchemaBuilder<SoundToggle>& s) {
  s.field("label", &SoundToggle::label)
      .field("background", &SoundToggle::background)
      .field("onText", &SoundToggle::onText)
      .field("offText", &SoundToggle::offText)
      .field("onColor", &SoundToggle::onColor)
      .field("offColor", &SoundToggle::offColor)
      .op("toggle", &SoundToggle::toggle);
}
