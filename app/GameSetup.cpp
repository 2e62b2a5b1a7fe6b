/*
 * Equips an engine to run a level and reports on what was played, built or stored. In
 * addGameModules the choice of settings store also decides where the analytics outbox lives.
 * outcomeJson later reads what LevelOutcome, GameManager and that store hold, while printLevelMap
 * needs a scene whose generator has already built its level. exportAnalytics works on the data
 * folder alone, without an engine. The two functions that return an int write their reason for
 * failing to stderr.
 */
#include "GameSetup.h"

#include "LevelOutcome.h"
#include "engine/services/Display.h"

#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SocialClient.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"
#include "game/Register.h"
#include "game/prototypes/RegisterPrototypes.h"
#include "game/common/SettingsKeys.h"
#include "game/generation/BreakableWallPlacer.h"
#include "game/control/GameManager.h"
#include "game/generation/LevelMap.h"
#include "game/generation/LevelPicture.h"
#include "game/generation/PlaqueGenerator.h"

namespace quillfen {

void registerGameComponentTypes(bool prototypes) {
  qf::registerPhysicsTypes(qf::TypeRegistry::global());
  qf::registerAnimTypes();
  qf::registerUiTypes();
  ::registerGameTypes();
  if (prototypes) ::registerPrototypeTypes();
}

// Each module is added only when the engine has none of its type, so a caller can put in its own
// beforehand, and a call after a successful one adds nothing. An error return leaves the modules
// added up to then in place.
qf::Status addGameModules(qf::Engine& engine, const GameModulesDesc& desc) {
  // Pointer events reach the UI before any fixed step or behaviour runs.
  if (!engine.module<qf::UiModule>()) engine.addModule<qf::UiModule>();
  std::filesystem::path outbox;  // empty: in memory
  // A store the caller added is kept as it is: the level override is not written to it, and the
  // outbox stays in memory.
  if (!engine.module<qf::SettingsStore>()) {
    if (desc.levelOverride || desc.inMemory) {
      qf::SettingsStore& store = engine.addModule<qf::SettingsStore>(qf::SettingsStore::inMemory());
      if (desc.levelOverride) store.set(SettingsKeys::CurrentLevelIndex, *desc.levelOverride);
    } else if (qf::Result<std::filesystem::path> dir = qf::dataDirectory(desc.dataDir)) {
      qf::Result<qf::SettingsStore> store = qf::SettingsStore::openForSession(dir.value() / qf::SettingsStore::kFileName);
      // Unlike a missing data folder, which falls back to memory below, a store that cannot be
      // opened ends the setup here.
      if (!store) return qf::Error{store.error()};
      engine.addModule<qf::SettingsStore>(std::move(store.value()));
      // Set only once the store has opened, and before the AnalyticsClient is added further down,
      // which is given this path.
      outbox = dir.value() / qf::AnalyticsClient::kFileName;
    } else {
      spdlog::warn("no data folder ({}); this session's progress is not saved", dir.error());
      engine.addModule<qf::SettingsStore>(qf::SettingsStore::inMemory());
    }
  }
  if (!engine.module<qf::PhysicsWorld>()) engine.addModule<qf::PhysicsWorld>();
  if (!engine.module<qf::AnimModule>()) engine.addModule<qf::AnimModule>();
  if (!engine.module<qf::TweenSystem>()) engine.addModule<qf::TweenSystem>();
  if (!engine.module<qf::AnalyticsClient>()) engine.addModule<qf::AnalyticsClient>(qf::AnalyticsDesc{.outboxFile = outbox});
  if (!engine.module<qf::SocialClient>()) engine.addModule<qf::SocialClient>(qf::SocialDesc{.appId = desc.socialAppId});
  if (!engine.module<qf::Display>()) {
    // Screenshots ("Recordings/...") go to the data folder, like the progress; the folders are
    // made when a screenshot is taken, not here.
    qf::Result<std::filesystem::path> dir = qf::dataDirectory(desc.dataDir, qf::DataFolderUse::Read);
    // Having no folder is no error here: the root becomes an empty path and the setup goes on.
    engine.addModule<qf::Display>(qf::DisplayDesc{.screenshotRoot = dir ? dir.value() : std::filesystem::path{}});
  }
  if (!engine.module<LevelOutcome>()) engine.addModule<LevelOutcome>();
  return {};
}

int exportAnalytics(const std::string& dataDir) {
  // A read: a missing folder is an empty outbox, and nothing is created.
  qf::Result<std::filesystem::path> dir = qf::dataDirectory(dataDir, qf::DataFolderUse::Read);
  if (!dir) {
    std::fprintf(stderr, "no data folder: %s\n", dir.error().c_str());
    return 2;
  }
  // Collected in memory first, so that a failure part way prints only its reason and no partial
  // list on stdout.
  std::ostringstream out;
  if (qf::Status s = qf::AnalyticsClient::exportJsonLines(dir.value() / qf::AnalyticsClient::kFileName, out); !s) {
    std::fprintf(stderr, "%s\n", s.error().c_str());
    return 2;
  }
  std::fputs(out.str().c_str(), stdout);
  return 0;
}

std::string outcomeJson(qf::Engine& engine) {
  nlohmann::ordered_json j;
  GameManager* gm = GameManager::instance.get();
  const LevelOutcome* outcome = engine.module<LevelOutcome>();
  // A finished level is reported from its record, because the live state may already belong to the
  // level after it: with level 4 completed and 5 loaded, `level` is 4 and `next` is 5. Only this
  // branch writes `next`.
  if (outcome && outcome->lastFinished()) {
    // The last level that ended; `next` is the level the session stood at when it stopped.
    const FinishedLevel& f = *outcome->lastFinished();
    j["level"] = f.level;
    j["result"] = f.completed ? "completed" : "lost";
    j["score"] = f.score;
    j["multiplier"] = f.multiplier;
    j["diamonds"] = f.diamondsWon;
    j["endFrame"] = f.frame;
    j["next"] = GameManager::currentLevelIndex;
  } else {
    j["level"] = GameManager::currentLevelIndex;
    j["result"] = GameManager::levelCompleted ? "completed" : GameManager::gameOver ? "lost" : "playing";
    // Without a GameManager the keys are still written, with 0, 1 and 0; the level number and the
    // result above come from statics and need no instance.
    j["score"] = gm ? gm->score : 0;
    j["multiplier"] = gm ? gm->multi : 1.0f;
    j["diamonds"] = gm ? gm->diams : 0;
  }
  j["frames"] = engine.time().frameCount;
  // Stays null when the engine has no settings store, so the `stored` key is there either way.
  nlohmann::ordered_json stored;
  if (const qf::SettingsStore* store = engine.module<qf::SettingsStore>()) {
    stored["CurrentLevelIndex"] = store->get(SettingsKeys::CurrentLevelIndex);
    stored["NbDiams"] = store->get(SettingsKeys::NbDiams);
    stored["BestScore"] = store->get(SettingsKeys::BestScore);
    stored["PowerStatBonus"] = store->get(SettingsKeys::PowerStatBonus);
    stored["PercentLevelup"] = store->get(SettingsKeys::PercentLevelup);
  }
  j["stored"] = stored;
  return j.dump();
}

int printLevelMap(qf::Engine& engine, int level, bool text, const std::string& pngFile) {
  const PlaqueGenerator* generator = nullptr;
  // The assignment in the condition resets the pointer for each root, so it is null after the loop
  // unless a generator was found; the first one found is used.
  for (const auto& root : engine.scene().rootObjects())
    if ((generator = root->getComponentInChildren<PlaqueGenerator>(true))) break;
  if (!generator || !generator->built()) {
    std::fprintf(stderr, "the game scene has no level generator that built a level\n");
    return 2;
  }
  LevelMap map = LevelMap::of(*generator, level);
  // The wall rows are kept by their own placer, so they are copied into the map here, ahead of the
  // picture, text and JSON forms alike. With no placer in the scene the map stays as LevelMap::of
  // made it.
  for (const auto& root : engine.scene().rootObjects())
    if (const auto* walls = root->getComponentInChildren<BreakableWallPlacer>(true)) map.breakableWalls = walls->rows();
  // A file name takes precedence over `text`: the picture is written and the map is not printed.
  if (!pngFile.empty()) {
    qf::GlyphAtlas atlas(qf::RendererDesc{}.regularFont, qf::RendererDesc{}.boldFont);
    if (qf::Status s = drawLevelPicture(map, atlas).writePng(pngFile); !s) {
      std::fprintf(stderr, "%s\n", s.error().c_str());
      return 2;
    }
    spdlog::info("level picture written to {}", pngFile);
    return 0;
  }
  if (text) {
    std::fputs(map.toText().c_str(), stdout);
  } else {
    std::printf("%s\n", map.toJson().c_str());
  }
  return 0;
}

}  // namespace quillfen
