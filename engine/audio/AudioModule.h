#pragma once
// AudioModule: short sound effects and one music loop, through SDL2_mixer.
//
// Sounds are the WAV files of one folder, named by their file stem ("paint" for paint.wav); only
// regular files of a bounded size are read (AudioDesc::maxFileBytes). The
// device is opened only by open(); until then, and when it cannot be opened, every call plays
// nothing, so headless runs and tests never touch an audio device. A sound may be given a
// minimum interval: a play that comes sooner is dropped, which turns a burst of events (a row of
// tiles painted in one step) into a ripple instead of noise. Intervals count in game time.
//
// Muting silences effects and music at once and is remembered by the caller (the game keeps it
// in its settings store).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"

namespace qf {

class Engine;

struct AudioDesc {
  /// Folder of the WAV files.
  std::filesystem::path soundsDir;
  /// Effects playing at once; one more takes the place of the oldest.
  int channels = 16;
  /// The largest sound file read, in bytes (a minute and a half of CD-quality stereo); larger
  /// ones, and files that are not regular files, are left out with a warning.
  std::uintmax_t maxFileBytes = 16u << 20;
};

class AudioModule : public EngineModule {
 public:
  explicit AudioModule(AudioDesc desc);
  ~AudioModule() override;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  /// Opens the default output device and loads the folder's sounds. A failure is returned (the
  /// module then stays silent); a file that cannot be read is reported and left out.
  Status open();
  /// True once open() succeeded.
  [[nodiscard]] bool isOpen() const { return open_; }
  /// How many sounds were loaded.
  [[nodiscard]] std::size_t soundCount() const { return sounds_.size(); }

  /// Plays `name` once at `volume` (0..1), unless muted, unknown, or within its minimum interval
  /// of its last play. Returns whether it started.
  bool play(std::string_view name, float volume = 1.0f);
  /// Plays `name` through the engine's audio module, if it has one.
  static bool play(Engine& engine, std::string_view name, float volume = 1.0f);
  /// Sounds played sooner than `seconds` after the last play of `name` are dropped.
  void setMinInterval(std::string_view name, float seconds);
  /// The same for sounds that share one interval: a play of any of them holds back them all
  /// (the notes of one run).
  void setMinInterval(std::initializer_list<std::string_view> names, float seconds);
  /// Loops `name` as music (replacing the music playing) at `volume`.
  void playMusic(std::string_view name, float volume = 0.5f);

  void setMuted(bool muted);
  [[nodiscard]] bool muted() const { return muted_; }

  void beginFrame(Engine& engine) override;

 private:
  struct Throttle;
  struct Sound;
  AudioDesc desc_;
  std::map<std::string, std::unique_ptr<Sound>, std::less<>> sounds_;
  float musicVolume_ = 0.5f;
  int musicChannel_ = -1;
  double now_ = 0.0;
  bool open_ = false;
  bool muted_ = false;
};

}  // namespace qf
