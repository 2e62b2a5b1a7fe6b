#pragma once
// A headless game world for the level generation and track tests and benchmarks: every engine
// layer the game scene needs, the real templates and materials from assets/, an in-memory
// settings store holding the level number, and the real GameScene.json.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>

#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderTypes.h"
#include "engine/input/Input.h"
#include "engine/services/Display.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"
#include "game/Register.h"
#include "game/common/SettingsKeys.h"
#include "game/control/GameManager.h"
#include "game/generation/PlaqueGenerator.h"

namespace qf::test {

/// The source tree's assets folder.
inline std::filesystem::path sourceAssets() { return QF_SOURCE_ASSETS_DIR; }

/// Registers every component type and loads the materials (once per process).
inline void registerGameWorldTypes() {
  static const bool done = [] {
    registerPhysicsTypes(TypeRegistry::global());
    registerRenderTypes();
    registerAnimTypes();
    registerUiTypes();
    registerGameTypes();
    const Status s = MaterialLibrary::global().loadFile(sourceAssets() / "materials.json");
    if (!s) throw std::runtime_error(s.error());
    return true;
  }();
  (void)done;
}

class LevelWorld {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  /// A world whose saved level number is `level`; nothing is loaded yet. With `playerInput`
  /// the input layer, pointer routing and the display come first, as in the program, for tests
  /// that touch the joystick or the screen.
  explicit LevelWorld(int level, bool playerInput = false) {
    registerGameWorldTypes();
    if (playerInput) {
      input = &engine.addModule<Input>();
      engine.addModule<UiModule>();
      display = &engine.addModule<Display>(DisplayDesc{.screen = {1080, 2340}});
    }
    SettingsStore& store = engine.addModule<SettingsStore>(SettingsStore::inMemory());
    store.setInt(SettingsKeys::CurrentLevelIndex.key, level);
    engine.addModule<PhysicsWorld>();
    engine.addModule<AnimModule>();
    engine.addModule<TweenSystem>();
    Result<std::shared_ptr<SceneLoader>> installed = installSceneFiles(engine, sourceAssets());
    if (!installed) throw std::runtime_error(installed.error());
    loader = installed.value();
  }

  /// Loads the game scene now (GameManager and the generator are awake on return; the level is
  /// built by the first step).
  Status loadGameScene() { return engine.scenes().loadNow("GameScene"); }
  /// Loads the game scene and runs its first frame: the level is built.
  void buildLevel() {
    const Status s = loadGameScene();
    if (!s) throw std::runtime_error(s.error());
    step();
  }
  /// Loads a scene built by `build` (tests that set pieces up by hand).
  void loadScene(std::function<void(Scene&)> build, const std::string& name = "PieceScene") {
    engine.scenes().registerScene(name, [build = std::move(build)](Scene& s) {
      build(s);
      return Status{};
    });
    const Status s = engine.scenes().loadNow(name);
    if (!s) throw std::runtime_error(s.error());
  }

  void step(int frames = 1, float dt = kDt) { engine.run(frames, dt); }
  Scene& scene() { return engine.scene(); }
  /// A template of the library by name (throws when missing).
  const GameObject& templateNamed(std::string_view name) const {
    const GameObject* t = loader->library().find(name);
    if (!t) throw std::runtime_error("no template " + std::string(name));
    return *t;
  }
  /// The first component of type T in the scene, or nullptr.
  template <class T>
  T* find() {
    for (const auto& root : scene().rootObjects())
      if (T* t = root->getComponentInChildren<T>(true)) return t;
    return nullptr;
  }
  PlaqueGenerator& generator() {
    PlaqueGenerator* g = find<PlaqueGenerator>();
    if (!g) throw std::runtime_error("no PlaqueGenerator in the scene");
    return *g;
  }

  Engine engine;
  std::shared_ptr<SceneLoader> loader;
  Input* input = nullptr;      // with playerInput only
  Display* display = nullptr;  // with playerInput only
};

/// Switches the shared GameManager's edit mode as a scene file would.
void setEditMode(GameManager& gm, bool on);

}  // namespace qf::test
