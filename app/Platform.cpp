#include "Platform.h"

#include <algorithm>
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/PlatformLoop.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/OverlayList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include <spdlog/spdlog.h>

#include "engine/services/Display.h"
#include "game/common/Sounds.h"
#include "LevelOutcome.h"
#include "StartupTimes.h"

namespace quillfen {

Platform::Platform() = default;
Platform::~Platform() = default;

int Platform::open(qf::Engine& engine, const PlatformOptions& options) {
  options_ = options;
  if (options_.headless && !options_.screenshotFile.empty()) {
    std::fprintf(stderr,
                 "--screenshot needs a window, and --headless opens none; run without --headless "
                 "(under xvfb-run when there is no screen)\n");
    return 2;
  }
  input_ = &engine.addModule<qf::Input>();
  if (!options_.scriptFile.empty()) {
    qf::Result<qf::InputScript> script = qf::InputScript::loadFile(options_.scriptFile);
    if (!script) {
      std::fprintf(stderr, "%s\n", script.error().c_str());
      return 2;
    }
    input_->play(std::move(script.value()));
  }
  if (!options_.recordFile.empty()) input_->startRecording();
  if (!engine.module<qf::OverlayList>()) engine.addModule<qf::OverlayList>();
  return 0;
}

int Platform::loadRenderAssets(const std::filesystem::path& assetsDir) {
  qf::registerRenderTypes();
  if (qf::Status s = qf::MaterialLibrary::global().loadFile(assetsDir / "materials.json"); !s) {
    std::fprintf(stderr, "%s\n", s.error().c_str());
    return 2;
  }
  return 0;
}

int Platform::attachRenderer(qf::Engine& engine) {
  qf::Display* display = engine.module<qf::Display>();
  if (options_.headless) {
    // Headless runs play on a phone's screen, 1080 x 2340 (the game then renders at 80 % of it).
    if (!display) display = &engine.addModule<qf::Display>();
    display->setScreenResolution(options_.screenWidth > 0 ? qf::Resolution{options_.screenWidth, options_.screenHeight}
                                                          : qf::Resolution{1080, 2340});
    // A replay sees the frame size of the recorded session.
    if (const qf::InputScript* s = input_ ? input_->script() : nullptr; s && s->frameSize.x > 0)
      display->pinResolution({s->frameSize.x, s->frameSize.y});
    if (options_.countDraws) renderer_ = &engine.addModule<qf::Renderer>(qf::makeNullRenderBackend(), qf::RendererDesc{.present = false});
    return 0;
  }
  qf::Result<std::unique_ptr<qf::Window>> window = qf::Window::create(qf::WindowDesc{});
  if (!window) {
    std::fprintf(stderr,
                 "quillfen: %s; run with --headless to play without a window, or under xvfb-run "
                 "(xvfb-run -a quillfen ...) for a window without a screen\n",
                 window.error().c_str());
    return 2;
  }
  window_ = std::move(window.value());
  if (options_.startup) options_.startup->mark("window and GL context");
  if (!display) display = &engine.addModule<qf::Display>();
  renderer_ = &engine.addModule<qf::Renderer>(
      *window_, qf::RendererDesc{.regularFont = qf::fontFile(false, options_.assetsDir), .boldFont = qf::fontFile(true, options_.assetsDir)});
  display->setMaxFrameSide(renderer_->maxFrameSide());
#ifdef __EMSCRIPTEN__
  // In a web page the page lays the canvas out (portrait, letterboxed on a wide screen). The
  // phone's screen is the canvas at the device pixel ratio, capped at 2 so that a phone GPU
  // keeps its frame rate (the game renders at 80 % of it).
  const glm::ivec2 points = window_->size(), pixels = window_->drawableSize();
  const double ratio = points.x > 0 ? std::min(2.0, static_cast<double>(pixels.x) / points.x) : 1.0;
  qf::Resolution canvas{std::max(1, static_cast<int>(points.x * ratio)), std::max(1, static_cast<int>(points.y * ratio))};
  if (options_.screenWidth > 0) canvas = {options_.screenWidth, options_.screenHeight};
  display->setScreenResolution(canvas);
  return 0;
#endif
  // On a desktop the device's screen is the largest phone-shaped (9:19.5) portrait frame that
  // fits the display, with room for the window's frame and the desktop's bars; the window opens
  // at the 80 % the game renders at (it may be resized; the frame is letterboxed into it).
  const glm::ivec2 desktop = window_->desktopSize();
  qf::Resolution screen = qf::Display::portraitFit({desktop.x, desktop.y * 9 / 10}, 19.5f / 9.0f);
  if (screen.width < 1) screen = {432, 936};
  if (options_.screenWidth > 0) screen = {options_.screenWidth, options_.screenHeight};
  display->setScreenResolution(screen);
  // A --screen larger than the desktop still renders at its size; only the window is made to
  // fit, keeping the frame's shape.
  glm::ivec2 size{screen.width * 4 / 5, screen.height * 4 / 5};
  const glm::ivec2 room{desktop.x, desktop.y * 9 / 10};
  if (room.x > 0 && room.y > 0 && (size.x > room.x || size.y > room.y)) {
    const double k = std::min(static_cast<double>(room.x) / size.x, static_cast<double>(room.y) / size.y);
    size = {std::max(1, static_cast<int>(size.x * k)), std::max(1, static_cast<int>(size.y * k))};
  }
  window_->setSize(size.x, size.y);
  return 0;
}

void Platform::openAudio(qf::Engine& engine, const std::filesystem::path& soundsDir) {
  if (!options_.audio) return;
  auto& audio = engine.addModule<qf::AudioModule>(qf::AudioDesc{.soundsDir = soundsDir});
  if (qf::Status s = audio.open(); !s) {
    spdlog::info("{}; playing without sound", s.error());
    return;
  }
  Sounds::setUp(engine);
}

int Platform::run(qf::Engine& engine, std::int64_t frames, double fps, const std::function<int()>& ended) {
  const float fixedDt = static_cast<float>(1.0 / fps);
  if (window_) {
    // Kept by the platform, not on this function's stack: in a web page the stack below main()
    // is unwound once the browser takes over the frames, and the loop must outlive it.
    loop_ = std::make_unique<qf::PlatformLoop>(engine, *window_, input_);
    const qf::PlatformLoopDesc desc{.frames = frames, .fixedDeltaTime = options_.fixedStep ? fixedDt : 0.0f};
#ifdef __EMSCRIPTEN__
    loop_->runEachAnimationFrame(desc, [ended](std::int64_t) { emscripten_force_exit(ended()); });
#else
    loop_->run(desc);
    return ended();
#endif
  }
  // Without a frame count: a script's length, else until the level ends (lost, or its popup
  // done), within a bound for a level nobody plays.
  const qf::InputScript* script = input_ ? input_->script() : nullptr;
  const bool untilLevelEnds = frames < 0 && !(script && script->length() > 0);
  if (frames < 0) frames = untilLevelEnds ? static_cast<std::int64_t>(kHeadlessLevelBoundSeconds * fps) : static_cast<std::int64_t>(script->length());
  const LevelOutcome* outcome = engine.module<LevelOutcome>();
  for (std::int64_t ran = 0; ran < frames && !engine.quitRequested(); ++ran) {
    if (untilLevelEnds && outcome && outcome->finishedCount() > 0) break;
    engine.step(input_ ? input_->frameTimeFor(engine.time().frameCount + 1, fixedDt) : fixedDt);
  }
  return ended();
}

void Platform::refuseToStart(const std::string& message) const {
  std::fprintf(stderr, "quillfen: %s\n", message.c_str());
  // Started from a desktop icon, nobody reads standard error.
  if (!options_.headless) qf::Window::showError("Quillfen", message);
}

int Platform::finish(qf::Engine& /*engine*/) {
  int code = 0;
  if (!options_.recordFile.empty() && input_) {
    if (qf::Status s = input_->recorded().saveFile(options_.recordFile); !s) {
      std::fprintf(stderr, "%s\n", s.error().c_str());
      code = 2;
    } else {
      spdlog::info("input recording written to {}", options_.recordFile);
    }
  }
  if (!options_.screenshotFile.empty() && renderer_) {
    if (qf::Status s = renderer_->saveScreenshot(options_.screenshotFile); !s) {
      std::fprintf(stderr, "%s\n", s.error().c_str());
      code = 2;
    } else {
      spdlog::info("screenshot written to {}", options_.screenshotFile);
    }
  }
  return code;
}

}  // namespace quillfen
