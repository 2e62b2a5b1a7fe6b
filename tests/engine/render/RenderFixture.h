#pragma once
// A hidden window with a renderer, for tests that draw (they run under xvfb-run).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/OverlayList.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/TestWorld.h"

namespace qf::test {

struct Rgb {
  int r, g, b;
};

/// A PNG read back from disk; pixel() counts rows from the bottom like the frame does.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  [[nodiscard]] Rgb pixel(int x, int y) const;
};

/// Loads a PNG written by the renderer (fails the test when it cannot).
Image loadPng(const std::filesystem::path& path);

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRenderTypes();
    auto w = Window::create(WindowDesc{.width = 216, .height = 468, .hidden = true, .vsync = false});
    ASSERT_TRUE(w.ok()) << w.error();
    window = std::move(w.value());
    world = std::make_unique<TestWorld>(EngineDesc{.headless = false});
    overlay = &world->engine.addModule<OverlayList>();
    renderer = &world->engine.addModule<Renderer>(*window, RendererDesc{.present = false});
  }
  void TearDown() override {
    world.reset();
    window.reset();
  }

  /// Saves the last frame as <test output folder>/<name>.png and reads it back.
  Image shoot(const std::string& name);

  std::unique_ptr<Window> window;
  std::unique_ptr<TestWorld> world;
  OverlayList* overlay = nullptr;
  Renderer* renderer = nullptr;
};

}  // namespace qf::test
