#include "GameSetup.h"

#include <cstdio>

#include <spdlog/spdlog.h>

#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/Register.h"
#include "game/common/SettingsKeys.h"
#include "game/generation/LevelMap.h"
#include "game/generation/PlaqueGenerator.h"

namespace quillfen {

void registerGameComponentTypes() {
  qf::registerPhysicsTypes(qf::TypeRegistry::global());
  qf::registerAnimTypes();
  qf::registerUiTypes();
  ::registerGameTypes();
}

void addGameModules(qf::Engine& engine, std::optional<int> levelOverride, const std::string& dataDir) {
  if (!engine.module<qf::SettingsStore>()) {
    if (levelOverride) {
      qf::SettingsStore& store = engine.addModule<qf::SettingsStore>(qf::SettingsStore::inMemory());
      store.setInt(SettingsKeys::CurrentLevelIndex, *levelOverride);
    } else if (qf::Result<std::filesystem::path> dir = qf::dataDirectory(dataDir)) {
      engine.addModule<qf::SettingsStore>(qf::SettingsStore::openOrRecover(dir.value() / "settings.db"));
    } else {
      spdlog::warn("no data folder ({}); this session's progress is not saved", dir.error());
      engine.addModule<qf::SettingsStore>(qf::SettingsStore::inMemory());
    }
  }
  if (!engine.module<qf::PhysicsWorld>()) engine.addModule<qf::PhysicsWorld>();
  if (!engine.module<qf::AnimModule>()) engine.addModule<qf::AnimModule>();
  if (!engine.module<qf::TweenSystem>()) engine.addModule<qf::TweenSystem>();
}

int printLevelMap(qf::Engine& engine, int level, bool text) {
  const PlaqueGenerator* generator = nullptr;
  for (const auto& root : engine.scene().rootObjects())
    if ((generator = root->getComponentInChildren<PlaqueGenerator>(true))) break;
  if (!generator || !generator->built()) {
    std::fprintf(stderr, "the game scene has no level generator that built a level\n");
    return 2;
  }
  const LevelMap map = LevelMap::of(*generator, level);
  if (text) {
    std::fputs(map.toText().c_str(), stdout);
  } else {
    std::printf("%s\n", map.toJson().c_str());
  }
  return 0;
}

}  // namespace quillfen
