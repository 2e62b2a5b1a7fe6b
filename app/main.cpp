// quillfen: the game's program. Plays in a window, or headless for tests and tools.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"

namespace {

struct Options {
  bool headless = false;
  int frames = -1;  // -1: until the window closes (headless: one level's worth)
  double fps = 60.0;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  CLI::App cli{"Quillfen, a one-finger runner"};
  cli.add_flag("--headless", opt.headless, "run without a window at a fixed frame time");
  cli.add_option("--frames", opt.frames, "number of frames to run")->check(CLI::NonNegativeNumber);
  cli.add_option("--fps", opt.fps, "frames per second of the fixed frame time")->check(CLI::PositiveNumber);
  CLI11_PARSE(cli, argc, argv);

  qf::Engine engine(qf::EngineDesc{.headless = true});
  const int frames = opt.frames >= 0 ? opt.frames : 60;
  engine.run(frames, static_cast<float>(1.0 / opt.fps));
  std::printf("{\"frames\":%llu}\n", static_cast<unsigned long long>(engine.time().frameCount));
  if (!opt.headless) std::fprintf(stderr, "quillfen: the window is not built yet; ran %d frames headless\n", frames);
  return engine.exitCode();
}
