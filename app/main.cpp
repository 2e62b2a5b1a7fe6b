// quillfen: the game's program. Plays in a window, or headless for tests and tools.
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneDump.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"
#include "engine/services/SettingsStore.h"
#include "AutoplayBot.h"
#include "FrameStats.h"
#include "GameSetup.h"
#include "LevelOutcome.h"
#include "LevelsRun.h"
#include "OptionValues.h"
#include "Platform.h"
#include "StartupTimes.h"
#include "quillfen/Version.h"

namespace {

struct Options {
  bool headless = false;
  int frames = -1;  // -1: until the window closes (headless: the script's length, or one level)
  double fps = 60.0;
  std::string sceneFile;  // plays this file in place of GameScene
  std::string dumpFile;   // the scene as JSON after the run
  quillfen::PlatformOptions platform;  // window, input script/recording, screenshot
  int mapLevel = 0;      // --map: build this level headless and print its map
  bool mapText = false;  // --text: the map as a grid instead of JSON
  std::string mapPng;    // --png: the map as a picture in this file
  std::optional<int> level;  // --level: play this level, saving nothing
  std::string dataDir;       // --data-dir: where progress is saved
  std::string socialAppId;   // --social-app-id / QUILLFEN_SOCIAL_APP_ID
  bool analyticsExport = false;
  bool stats = false;           // --stats: frame time and draw call lines, and a summary
  bool noAudio = false;         // --no-audio: open no audio device in a window either
  bool autoplay = false;        // --autoplay: the bot plays through the input layer
  float autoplaySkill = 1.0f;   // --autoplay-skill
  int autoplayTapEvery = 0;     // --autoplay-tap-every (0: follows the skill)
  bool autoplayBuy = false;     // --autoplay-buy: the bot also buys upgrades
  std::optional<quillfen::LevelsRunDesc> levels;  // --levels A..B (with --autoplay)
};

// Finds the assets, reads every template and loads the first scene. A bad file is reported in
// one line and the program stops with status 2 before anything ran or was saved.
int loadFirstScene(qf::Engine& engine, const Options& opt, const std::filesystem::path& assets,
                   std::shared_ptr<qf::SceneLoader>& loader) {
  if (int code = quillfen::Platform::loadRenderAssets(assets); code != 0) return code;
  qf::Result<std::shared_ptr<qf::SceneLoader>> installed = qf::installSceneFiles(engine, assets);
  if (!installed) {
    std::fprintf(stderr, "%s\n", installed.error().c_str());
    return 2;
  }
  loader = installed.value();
  if (!opt.sceneFile.empty()) loader->overrideScene("GameScene", opt.sceneFile);
  if (qf::Status s = engine.scenes().loadNow("GameScene"); !s) {
    std::fprintf(stderr, "%s\n", s.error().c_str());
    return 2;
  }
  return 0;
}

constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

int usage(const char* message) {
  std::fprintf(stderr, "quillfen: %s\nRun with --help to see the options.\n", message);
  return 2;
}

// An option given an empty value (--png '') is a mistake like any other, not "not given": every
// option that takes a value needs one. (An empty environment value counts as not set.)
int refuseEmptyValues(const CLI::App& cli) {
  for (const CLI::Option* option : cli.get_options()) {
    if (option->get_type_size_max() == 0) continue;  // a flag
    for (const std::string& value : option->results())
      if (value.empty()) {
        const std::string message = option->get_name() + " needs a value; an empty one is not allowed";
        return usage(message.c_str());
      }
  }
  return 0;
}

// The numeric options, checked whole: 2 and a message on a mistake.
int readNumbers(const std::string& frames, const std::string& fps, const std::string& level, const std::string& map,
                Options& opt) {
  if (!frames.empty()) {
    const auto n = quillfen::wholeNumber(frames, 0, kIntMax);
    if (!n) return usage("--frames must be a whole number from 0");
    opt.frames = static_cast<int>(*n);
  }
  if (!fps.empty()) {
    // A frame of 1 ms to 1 s: the game's fixed physics step is 20 ms, and a frame outside that
    // range is no longer a frame of play (the windowed loop caps a measured frame at 0.1 s).
    const auto f = quillfen::number(fps, 1.0, 1000.0);
    if (!f) return usage("--fps must be a number of frames per second from 1 to 1000");
    opt.fps = *f;
  }
  if (!level.empty()) {
    const auto l = quillfen::wholeNumber(level, kIntMin, kIntMax);
    if (!l) return usage("--level must be a whole number from -2147483648 to 2147483647");
    opt.level = static_cast<int>(*l);
  }
  if (!map.empty()) {
    const auto l = quillfen::wholeNumber(map, kIntMin, kIntMax);
    if (!l) return usage("--map must be a whole number from -2147483648 to 2147483647");
    opt.mapLevel = static_cast<int>(*l);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  quillfen::StartupTimes startup;  // --stats reports where the time to the first frame went
  // Engine messages go to standard error: standard output carries only the program's results
  // (a headless run's outcome, the level map, the analytics export).
  spdlog::set_default_logger(spdlog::stderr_color_mt("quillfen"));
  Options opt;
  CLI::App cli{"Quillfen, a one-finger runner"};
  cli.set_version_flag("--version", std::string("quillfen ") + quillfen::kVersion, "print the version and exit");
  cli.add_flag("--headless", opt.headless,
               "run without a window at a fixed frame time; without --data-dir nothing saved is read or written "
               "(progress and analytics stay in memory)");
  // Numbers are read as text and checked below, so that a mistake gets a message saying what is
  // allowed (and the status 2 of every usage error).
  std::string framesText, fpsText, levelText, mapText;
  cli.add_option("--frames", framesText,
                 "number of frames to run (a whole number from 0); headless without it: the script's length, or until "
                 "the level ends (at most 5 minutes of game time)");
  cli.add_option("--fps", fpsText,
                 "frames per second of the fixed frame time of headless and --fixed-step runs (1 to 1000, default 60)");
  cli.add_flag("--fixed-step", opt.platform.fixedStep,
               "in a window too, every frame shown advances the game by the fixed frame time (1/--fps), however long it "
               "took to draw, so that frame N is the same on every run");
  cli.add_option("--scene", opt.sceneFile,
                 "play this scene file in place of GameScene; without --data-dir nothing saved is read or written");
  cli.add_option("--dump-scene", opt.dumpFile, "write the scene as JSON to this file after the run");
  cli.add_option("--script", opt.platform.scriptFile, "play input events from this JSON file");
  cli.add_option("--record", opt.platform.recordFile, "record this session's input and frame times to this file");
  cli.add_option("--screenshot", opt.platform.screenshotFile, "write the last frame as PNG to this file");
  cli.add_option("--level", levelText, "play this level; nothing saved is read or changed");
  cli.add_option("--data-dir", opt.dataDir,
                 "folder of the saved progress and the analytics outbox (default: the per-user folder; headless runs "
                 "and --scene keep them in memory)");
  cli.add_option("--social-app-id", opt.socialAppId, "the social network's application identifier")
      ->envname("QUILLFEN_SOCIAL_APP_ID");
  cli.add_flag("--stats", opt.stats, "log frame time, draw calls, objects and triangles every second; a JSON summary at the end");
  cli.add_flag("--no-audio", opt.noAudio, "play without sound, opening no audio device (headless runs never open one)");
  cli.add_flag("--analytics-export", opt.analyticsExport, "print the analytics outbox as JSON lines and exit");
  std::string skillText, tapEveryText, levelsText, levelFramesText, screenText;
  cli.add_option("--screen", screenText, "play on a phone screen of WxH pixels (e.g. 1080x2340; the game renders at 80 % of it)");
  CLI::Option* autoplayOption = cli.add_flag("--autoplay", opt.autoplay, "a bot plays, through the input layer only (touches, drags, taps)");
  cli.add_option("--autoplay-skill", skillText, "how well the bot plays, 0 to 1 (default 1)")->needs(autoplayOption);
  cli.add_option("--autoplay-tap-every", tapEveryText, "with --autoplay: frames between the bot's taps on the power gauge (default: by skill)")
      ->needs(autoplayOption);
  cli.add_flag("--autoplay-buy", opt.autoplayBuy,
               "with --autoplay: the bot taps the upgrade button at a level's start while the stored diamonds pay")
      ->needs(autoplayOption);
  CLI::Option* levelsOption =
      cli.add_option("--levels", levelsText, "with --autoplay: play levels A..B in one session, one outcome line each")
          ->needs(autoplayOption);
  cli.add_option("--level-frames", levelFramesText,
                 "with --levels: a level still running after N frames is reported as stuck and the session goes on (default: no limit)")
      ->needs(levelsOption);
  CLI::Option* mapOption =
      cli.add_option("--map", mapText, "build level LEVEL headless and print its map as JSON (designer's tool)");
  cli.add_flag("--text", opt.mapText, "with --map: print the track as a grid, one letter a tile, row 0 at the bottom")
      ->needs(mapOption);
  cli.add_option("--png", opt.mapPng, "with --map: draw the level from above into this PNG file")->needs(mapOption);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "quillfen: %s\nRun with --help to see the options.\n", e.what());
    return 2;
  }
  if (int code = refuseEmptyValues(cli); code != 0) return code;
  if (int code = readNumbers(framesText, fpsText, levelText, mapText, opt); code != 0) return code;
  if (!screenText.empty()) {
    const auto x = screenText.find('x');
    const auto w = x == std::string::npos ? std::nullopt : quillfen::wholeNumber(screenText.substr(0, x), 16, 16384);
    const auto h = x == std::string::npos ? std::nullopt : quillfen::wholeNumber(screenText.substr(x + 1), 16, 16384);
    if (!w || !h) return usage("--screen must be WxH, whole numbers from 16 to 16384 (e.g. 1080x2340)");
    opt.platform.screenWidth = static_cast<int>(*w);
    opt.platform.screenHeight = static_cast<int>(*h);
  }
  if (!skillText.empty()) {
    const auto s = quillfen::number(skillText, 0.0, 1.0);
    if (!s) return usage("--autoplay-skill must be a number from 0 to 1");
    opt.autoplaySkill = static_cast<float>(*s);
  }
  if (!tapEveryText.empty()) {
    const auto n = quillfen::wholeNumber(tapEveryText, 1, 1000);
    if (!n) return usage("--autoplay-tap-every must be a whole number of frames from 1 to 1000");
    opt.autoplayTapEvery = static_cast<int>(*n);
  }
  if (!levelsText.empty()) {
    quillfen::LevelsRunDesc desc;
    if (!quillfen::parseLevelRange(levelsText, desc)) return usage("--levels must be A..B, whole numbers from 1 with A <= B");
    if (!levelText.empty()) return usage("--levels and --level cannot be used together");
    if (!levelFramesText.empty()) {
      const auto n = quillfen::wholeNumber(levelFramesText, 1, kIntMax);
      if (!n) return usage("--level-frames must be a whole number from 1");
      desc.maxFrames = *n;
    }
    opt.levels = desc;
    opt.level = desc.first;  // the session's progress lives in memory, from level A
    if (framesText.empty()) opt.frames = kIntMax;  // until the last level ends
  }
  if (opt.analyticsExport) return quillfen::exportAnalytics(opt.dataDir);
  const bool mapTool = mapOption->count() > 0;
  if (mapTool) {
    // The real generator builds the level before its first frame; one frame is all it takes.
    opt.headless = true;
    opt.frames = 1;
  }
  opt.platform.headless = opt.headless;

  qf::Result<std::filesystem::path> assets = qf::findAssetsDirectory(qf::executableDirectory(), QF_SOURCE_ASSETS_DIR);
  if (!assets) {
    std::fprintf(stderr, "%s\n", assets.error().c_str());
    return 2;
  }
  opt.platform.assetsDir = assets.value().string();
  opt.platform.audio = !opt.headless && !opt.noAudio;
  opt.platform.countDraws = opt.stats;
  opt.platform.startup = &startup;

  // Tools, tests and designers' scenes never change a player's progress or analytics outbox:
  // without a data folder of their own they keep everything in memory.
  const bool inMemory = opt.dataDir.empty() && (opt.headless || !opt.sceneFile.empty());

  quillfen::Platform platform;  // outlives the engine: the renderer needs its window until the end
  qf::Engine engine(qf::EngineDesc{.headless = opt.headless});
  // Input is the first module; the renderer the last, added before the first scene goes live.
  if (int code = platform.open(engine, opt.platform); code != 0) return code;
  const qf::Status modules =
      quillfen::addGameModules(engine, quillfen::GameModulesDesc{
                                           .levelOverride = mapTool ? std::optional<int>(opt.mapLevel) : opt.level,
                                           .inMemory = inMemory,
                                           .dataDir = opt.dataDir,
                                           .socialAppId = opt.socialAppId,
                                       });
  if (!modules) {
    // A second copy of the game on the same progress: playing on would lose one window's
    // diamonds to the other's saves, so it does not start.
    platform.refuseToStart(modules.error() + ". Quillfen is already running; close it first, or play in that window.");
    return 2;
  }
  startup.mark("options and game modules");
  if (opt.autoplay)
    engine.addModule<quillfen::AutoplayBot>(quillfen::AutoplayDesc{
        .skill = opt.autoplaySkill, .gaugeTapEvery = opt.autoplayTapEvery, .buysUpgrades = opt.autoplayBuy});
  quillfen::FrameStats* frameStats = opt.stats ? &engine.addModule<quillfen::FrameStats>(&startup) : nullptr;
  if (opt.levels)
    if (auto* outcome = engine.module<quillfen::LevelOutcome>()) quillfen::installLevelsRun(*outcome, *opt.levels);
  if (int code = platform.attachRenderer(engine); code != 0) return code;
  if (!opt.headless) startup.mark("renderer (shader compiles, fonts), window size");
  platform.openAudio(engine, assets.value() / "sounds");
  startup.mark("audio");
  // Every component type must be registered before the templates are read; the prototypes'
  // behaviours only for a designer's scene, the one place they are used.
  quillfen::registerGameComponentTypes(/*prototypes=*/!opt.sceneFile.empty());
  std::shared_ptr<qf::SceneLoader> loader;
  if (int code = loadFirstScene(engine, opt, assets.value(), loader); code != 0) return code;
  startup.mark("templates and first scene");
  if (const auto* store = engine.module<qf::SettingsStore>(); store && store->persistent())
    spdlog::info("progress is kept in {}", store->file().string());
  else if (inMemory && !mapTool && !opt.level)
    spdlog::info("progress is kept in memory only (give --data-dir to keep it)");
  // What the session leaves behind, once its last frame has run (in a web page, that is after
  // main() has handed the page's animation frames to the loop).
  auto ended = [&]() -> int {
    if (mapTool) return quillfen::printLevelMap(engine, opt.mapLevel, opt.mapText, opt.mapPng);
    const int platformCode = platform.finish(engine);
    if (frameStats) std::printf("%s\n", frameStats->summaryJson().c_str());
    if (opt.levels) {
      std::printf("%s\n", quillfen::levelsRunSummary().c_str());
    } else if (opt.headless || opt.frames >= 0) {
      // A session of a set length says how it ended, in a window as headless, so that a test
      // can read the level and the stored values.
      std::printf("%s\n", quillfen::outcomeJson(engine).c_str());
    }
    std::fflush(stdout);
    if (!opt.dumpFile.empty()) {
      if (qf::Status s = qf::writeSceneDump(engine.scene(), &loader->library(), opt.dumpFile); !s) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 2;
      }
      spdlog::info("scene dump written to {}", opt.dumpFile);
    }
    return platformCode != 0 ? platformCode : engine.exitCode();
  };
  return platform.run(engine, opt.frames, opt.fps, ended);
}
