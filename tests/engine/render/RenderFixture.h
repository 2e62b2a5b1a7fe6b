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
#include "support/Png.h"
#include "support/TestWorld.h"

namespace qf::test {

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
  Picture shoot(const std::string& name);

  std::unique_ptr<Window> window;
  std::unique_ptr<TestWorld> world;
  OverlayList* overlay = nullptr;
  Renderer* renderer = nullptr;
};

}  // namespace qf::test
