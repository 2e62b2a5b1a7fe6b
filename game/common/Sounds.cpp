#include "game/common/Sounds.h"

#include <array>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"

namespace Sounds {
namespace {

constexpr std::array<std::string_view, 5> kPaintNotes = {"paint0", "paint1", "paint2", "paint3", "paint4"};
// A row is 9 tiles painted in a few physics steps: 45 ms between notes turns it into a quick
// run instead of one loud chord.
constexpr float kPaintInterval = 0.045f;

}  // namespace

void play(qf::Engine& engine, std::string_view name) { qf::AudioModule::play(engine, name); }

bool playPaint(qf::Engine& engine) {
  static std::size_t next = 0;  // the note the run goes on with
  if (!qf::AudioModule::play(engine, kPaintNotes[next % kPaintNotes.size()], 0.8f)) return false;
  ++next;
  return true;
}

void setUp(qf::Engine& engine) {
  qf::AudioModule* audio = engine.module<qf::AudioModule>();
  if (!audio) return;
  // One interval for the whole run of notes (each note alone would let five sound at once).
  audio->setMinInterval({kPaintNotes[0], kPaintNotes[1], kPaintNotes[2], kPaintNotes[3], kPaintNotes[4]}, kPaintInterval);
  audio->setMinInterval(Malus, 0.35f);  // the drain runs every physics step
  audio->setMinInterval(Count, 0.06f);  // the popup's counters tick every frame
  audio->setMinInterval(Tap, 0.03f);
  audio->setMinInterval(Firework, 0.8f);
  // The player's stored choice holds from the first sound on.
  if (const qf::SettingsStore* store = engine.module<qf::SettingsStore>()) audio->setMuted(store->get(SettingsKeys::soundMuted) != 0);
  audio->playMusic(Music, 0.35f);
}

}  // namespace Sounds
