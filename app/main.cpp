// quillfen: the game's program. Plays in a window, or headless for tests and tools.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneDump.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"

namespace {

struct Options {
  bool headless = false;
  int frames = -1;  // -1: until the window closes (headless: one level's worth)
  double fps = 60.0;
  std::string sceneFile;  // plays this file in place of GameScene
  std::string dumpFile;   // the scene as JSON after the run
};

// Finds the assets, reads every template and loads the first scene. A bad file is reported in
// one line and the program stops with status 2 before anything ran or was saved.
int loadFirstScene(qf::Engine& engine, const Options& opt, std::shared_ptr<qf::SceneLoader>& loader) {
  qf::Result<std::filesystem::path> assets = qf::findAssetsDirectory(qf::executableDirectory(), QF_SOURCE_ASSETS_DIR);
  if (!assets) {
    std::fprintf(stderr, "%s\n", assets.error().c_str());
    return 2;
  }
  qf::Result<std::shared_ptr<qf::SceneLoader>> installed = qf::installSceneFiles(engine, assets.value());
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

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  CLI::App cli{"Quillfen, a one-finger runner"};
  cli.add_flag("--headless", opt.headless, "run without a window at a fixed frame time");
  cli.add_option("--frames", opt.frames, "number of frames to run")->check(CLI::NonNegativeNumber);
  cli.add_option("--fps", opt.fps, "frames per second of the fixed frame time")->check(CLI::PositiveNumber);
  cli.add_option("--scene", opt.sceneFile, "play this scene file in place of GameScene");
  cli.add_option("--dump-scene", opt.dumpFile, "write the scene as JSON to this file after the run");
  CLI11_PARSE(cli, argc, argv);

  qf::Engine engine(qf::EngineDesc{.headless = true});
  // Every component type must be registered before the templates are read.
  std::shared_ptr<qf::SceneLoader> loader;
  if (int code = loadFirstScene(engine, opt, loader); code != 0) return code;
  const int frames = opt.frames >= 0 ? opt.frames : 60;
  engine.run(frames, static_cast<float>(1.0 / opt.fps));
  std::printf("{\"frames\":%llu}\n", static_cast<unsigned long long>(engine.time().frameCount));
  if (!opt.dumpFile.empty()) {
    if (qf::Status s = qf::writeSceneDump(engine.scene(), &loader->library(), opt.dumpFile); !s) {
      std::fprintf(stderr, "%s\n", s.error().c_str());
      return 1;
    }
  }
  if (!opt.headless) std::fprintf(stderr, "quillfen: the window is not built yet; ran %d frames headless\n", frames);
  return engine.exitCode();
}
