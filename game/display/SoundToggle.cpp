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
  if (const qf::SettingsStore* store = engine().module<qf::SettingsStore>()) muted_ = store->getInt(SettingsKeys::soundMuted, 0) != 0;
  if (qf::AudioModule* audio = engine().module<qf::AudioModule>()) audio->setMuted(muted_);
  show();
}

void SoundToggle::toggle() {
  muted_ = !muted_;
  if (qf::AudioModule* audio = engine().module<qf::AudioModule>()) audio->setMuted(muted_);
  if (qf::SettingsStore* store = engine().module<qf::SettingsStore>()) store->setInt(SettingsKeys::soundMuted, muted_ ? 1 : 0);
  if (!muted_) Sounds::play(engine(), Sounds::Button);
  show();
}

void SoundToggle::show() {
  if (qf::Text* t = label.get()) t->setText(muted_ ? offText : onText);
  if (qf::Image* b = background.get()) b->color = muted_ ? offColor : onColor;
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
