#pragma once
// A small headless world for tests: an Engine with a scene built by a lambda, stepped at a fixed dt.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace qf::test {

class TestWorld {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  explicit TestWorld(EngineDesc desc = {}) : engine(desc) {}

  /// Registers `name` with `build` and loads it now (the build's objects are awake on return).
  Scene& load(std::function<void(Scene&)> build, const std::string& name = "TestScene") {
    engine.scenes().registerScene(name, [build = std::move(build)](Scene& s) {
      build(s);
      return Status{};
    });
    Status st = engine.scenes().loadNow(name);
    EXPECT_TRUE(st.ok());
    return engine.scene();
  }

  void step(int frames = 1, float dt = kDt) { engine.run(frames, dt); }
  Scene& scene() { return engine.scene(); }

  Engine engine;
};

}  // namespace qf::test
