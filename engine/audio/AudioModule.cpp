#include "engine/audio/AudioModule.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/WholeFile.h"

namespace qf {

struct AudioModule::Throttle {
  float minInterval = 0.0f;
  double lastPlayed = -1e9;
};

struct AudioModule::Sound {
  Mix_Chunk* chunk = nullptr;
  std::shared_ptr<Throttle> throttle = std::make_shared<Throttle>();  // its own, or shared
  ~Sound() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

namespace {

// The mixer group of the effects' channels (the music has a channel of its own).
constexpr int kEffects = 1;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// True when the kernel lists a sound card for ALSA.
bool alsaHasCard() {
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return cards && std::getline(cards, first) && !first.empty() && first.find("no soundcards") == std::string::npos;
}

// Starts SDL's audio. SDL tries its drivers in turn and settles on ALSA (or sndio, which uses
// it) wherever the library is installed, and ALSA then writes a screenful of errors to the
// terminal on a machine without a sound card. Unless the player chose a driver
// (SDL_AUDIODRIVER), such a machine tries only the sound servers, which fail quietly.
Status initAudio() {
  if (SDL_GetHint(SDL_HINT_AUDIODRIVER) != nullptr || alsaHasCard()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{fmt::format("no audio: {}", SDL_GetError())};
    return {};
  }
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string_view driver = SDL_GetAudioDriver(i);
    if (driver != "pulseaudio" && driver != "pipewire") continue;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.data());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return {};
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return Error{"no audio device (no sound card, no sound server)"};
}

}  // namespace

AudioModule::AudioModule(AudioDesc desc) : desc_(std::move(desc)) {}

AudioModule::~AudioModule() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  sounds_.clear();  // chunks go before the device
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Status AudioModule::open() {
  if (open_) return {};
  if (Status s = initAudio(); !s) return s;
  // 44.1 kHz stereo with a short buffer (about 23 ms), so a tap is heard at once.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Error{fmt::format("no audio device: {}", why)};
  }
  open_ = true;
  // One channel more than asked for, kept for the music loop.
  Mix_AllocateChannels(desc_.channels + 1);
  musicChannel_ = desc_.channels;
  Mix_GroupChannels(0, desc_.channels - 1, kEffects);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(desc_.soundsDir, ec)) {
    if (entry.path().extension() != ".wav") continue;
    // Read here, bounded, so that a "sound" that is a pipe or a device cannot block or fill the
    // memory; the mixer decodes from the bytes.
    Result<std::string> bytes = readWholeFile(entry.path(), desc_.maxFileBytes);
    if (!bytes) {
      spdlog::warn("cannot read the sound: {}", bytes.error());
      continue;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.value().data(), static_cast<int>(bytes.value().size())), 1);
    if (!chunk) {
      spdlog::warn("{}: cannot read the sound: {}", entry.path().string(), Mix_GetError());
      continue;
    }
    auto sound = std::make_unique<Sound>();
    sound->chunk = chunk;
    sounds_[entry.path().stem().string()] = std::move(sound);
  }
  if (ec) spdlog::warn("{}: cannot list the sounds: {}", desc_.soundsDir.string(), ec.message());
  return {};
}

bool AudioModule::play(std::string_view name, float volume) {
  if (!open_ || muted_) return false;
  const auto it = sounds_.find(name);
  if (it == sounds_.end()) return false;
  Sound& s = *it->second;
  Throttle& t = *s.throttle;
  if (now_ - t.lastPlayed < static_cast<double>(t.minInterval)) return false;
  t.lastPlayed = now_;
  // A free effects channel, else the oldest effect makes room.
  int channel = Mix_GroupAvailable(kEffects);
  if (channel < 0) channel = Mix_GroupOldest(kEffects);
  if (channel < 0) return false;
  Mix_Volume(channel, mixVolume(volume));
  return Mix_PlayChannel(channel, s.chunk, 0) >= 0;
}

bool AudioModule::play(Engine& engine, std::string_view name, float volume) {
  AudioModule* audio = engine.module<AudioModule>();
  return audio && audio->play(name, volume);
}

void AudioModule::setMinInterval(std::string_view name, float seconds) { setMinInterval({name}, seconds); }

void AudioModule::setMinInterval(std::initializer_list<std::string_view> names, float seconds) {
  auto shared = std::make_shared<Throttle>(Throttle{.minInterval = std::max(seconds, 0.0f)});
  for (std::string_view name : names)
    if (auto it = sounds_.find(name); it != sounds_.end()) it->second->throttle = shared;
}

void AudioModule::playMusic(std::string_view name, float volume) {
  musicVolume_ = volume;
  if (!open_) return;
  Mix_HaltChannel(musicChannel_);
  const auto it = sounds_.find(name);
  if (it == sounds_.end()) return;
  Mix_Volume(musicChannel_, muted_ ? 0 : mixVolume(volume));
  Mix_PlayChannel(musicChannel_, it->second->chunk, -1);
}

void AudioModule::setMuted(bool muted) {
  muted_ = muted;
  if (!open_) return;
  if (muted) {
    for (int c = 0; c < desc_.channels; ++c) Mix_HaltChannel(c);
    Mix_Volume(musicChannel_, 0);
  } else {
    Mix_Volume(musicChannel_, mixVolume(musicVolume_));
  }
}

void AudioModule::beginFrame(Engine& engine) { now_ = engine.time().time; }

}  // namespace qf
