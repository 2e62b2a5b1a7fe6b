#pragma once
// The program's platform side: input (live, scripted or recorded), the window and renderer of
// a windowed run, and the run loop. main() calls, in order: open() right after making the
// Engine (so Input is the first module), attachRenderer() after every other module (the
// renderer draws last), run(), then finish().
//
//   --headless          no video at all; fixed frame time (or the script's recorded times)
//   --fixed-step        a window steps at the fixed frame time too, not the measured one
//   --script FILE       plays input events by frame (InputScript format)
//   --record FILE       writes this session's input and frame times, to replay it later
//   --screenshot FILE   writes the last frame as PNG; needs a window, so with --headless it is
//                       refused (status 2): a headless run initialises no video. Under
//                       xvfb-run a windowed run works without a screen.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qf {
class Engine;
class Input;
class PlatformLoop;
class Renderer;
class Window;
}  // namespace qf

namespace quillfen {

class StartupTimes;

struct PlatformOptions {
  bool headless = false;
  /// Windowed: every frame advances the game by the fixed frame time instead of the time it
  /// took (headless runs always do), so that a run's frames are the same on every machine.
  bool fixedStep = false;
  std::string scriptFile;
  std::string recordFile;
  std::string screenshotFile;
  /// Open the audio device (windowed play; never headless or with --no-audio).
  bool audio = false;
  /// The phone screen to play on, pixels (0: headless 1080 x 2340; windowed, the largest
  /// phone-shaped portrait that fits the desktop). The game renders at 80 % of it.
  int screenWidth = 0, screenHeight = 0;
  /// Headless: build every frame's draw list anyway (without drawing), to count draw calls.
  bool countDraws = false;
  /// The assets folder the program found (its fonts are drawn with); empty: the build tree's.
  std::string assetsDir;
  /// Where opening the window marks its phases (may be null).
  StartupTimes* startup = nullptr;
};

class Platform {
 public:
  Platform();
  ~Platform();

  /// Checks the options, reads the script and adds the Input and OverlayList modules. Returns
  /// 0, or 2 after printing why (a bad script file, --screenshot with --headless).
  int open(qf::Engine& engine, const PlatformOptions& options);
  /// Registers the render types and reads `assetsDir`/materials.json (before any scene or
  /// template is read). Returns 0, or 2 after printing the file's error.
  static int loadRenderAssets(const std::filesystem::path& assetsDir);
  /// Windowed runs: opens the window and adds the Display (if missing) and the Renderer.
  /// Returns 0, or 2 after printing why no window could be opened (no display: use --headless
  /// or xvfb-run).
  int attachRenderer(qf::Engine& engine);
  /// With the audio option: adds the AudioModule with the sounds of `soundsDir`, opens the
  /// device and starts the music. Without a device the game plays on, silent (logged once).
  void openAudio(qf::Engine& engine, const std::filesystem::path& soundsDir);
  /// Game time a headless run without a frame count or script plays at most, seconds: a level
  /// played through takes one to two minutes.
  static constexpr double kHeadlessLevelBoundSeconds = 300.0;

  /// Runs `frames` frames at `fps` when headless or with `fixedStep`. Negative: headless, the script's length, or
  /// without a script until the first level ends (lost, or completed once its popup is done),
  /// at most kHeadlessLevelBoundSeconds of game time; windowed, until the window closes. Then
  /// calls `ended` and returns what it returns. In a web page the browser steps a windowed run
  /// once per animation frame: `run` then never returns, and the program exits with `ended`'s
  /// status after the last frame.
  int run(qf::Engine& engine, std::int64_t frames, double fps, const std::function<int()>& ended);
  /// A reason the game cannot start, for the player: printed on standard error and, windowed,
  /// shown in a message box that waits for the player to close it.
  void refuseToStart(const std::string& message) const;
  /// Writes the recording and the screenshot asked for. Returns 0, or 2 after printing what
  /// could not be written and why.
  int finish(qf::Engine& engine);

 private:
  PlatformOptions options_;
  qf::Input* input_ = nullptr;
  std::unique_ptr<qf::Window> window_;
  std::unique_ptr<qf::PlatformLoop> loop_;
  qf::Renderer* renderer_ = nullptr;
};

}  // namespace quillfen
