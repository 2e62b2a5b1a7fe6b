#include "game/track/ChangeColor.h"

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/services/ConsoleLog.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/generation/RandomNumberSeed.h"
#include "game/generation/SeedMath.h"
#include "game/track/PaintColor.h"
#include "game/track/initColorEffect.h"
#include "game/common/Sounds.h"

int ChangeColor::pickColorIndex(int level) {
  int a = RandomNumberSeed::generateRandomInt(seed::mul(level, 209), 0, 7);
  // The painter's start colour index: the very draw the generator makes for it.
  const int s = RandomNumberSeed::generateRandomInt(seed::mul(level, 249), 0, 7);
  if (a == s) {
    // Each seed level + c gives one of seven values independently of the last, so the first
    // differing one comes within a handful of draws. The counter is unsigned so that even a
    // search through every seed would wrap rather than overflow.
    for (std::uint32_t c = 0;; ++c) {
      const int b = RandomNumberSeed::generateRandomInt(seed::add(level, static_cast<std::int32_t>(c)), 0, 7);
      if (b != a) {
        a = b;
        break;
      }
    }
  }
  return a;
}

void ChangeColor::awake() {
  meshRenderer = gameObject().getComponent<qf::MeshRenderer>();
  const ::ColorWallType type = colorOfDrawIndex(pickColorIndex(GameManager::currentLevelIndex));
  if (const GameManager* gm = GameManager::instance.get()) {
    if (qf::ParticleEmitter* p = particleSystem.get()) p->startColor = gm->wallColorOf(type);
    if (qf::MeshRenderer* r = meshRenderer.get()) r->setSharedMaterial(gm->wallMaterialOf(type));
  }
  ColorWallType = type;
}

void ChangeColor::Awake2() {
  meshRenderer = gameObject().getComponent<qf::MeshRenderer>();
  qf::ConsoleLog::log("awake color type = " + std::string(colorWallTypeName(ColorWallType)));
}

void ChangeColor::update() {
  const qf::GameObject* player = scene().findWithTag(Tags::Player);
  if (!player) return;
  if (player->transform().position().z > transform().position().z + kRemoveDistance) scene().destroy(gameObject());
}

void ChangeColor::onTriggerEnter(qf::Collider& other) {
  if (!other.gameObject().compareTag(Tags::Painter) || isUsed) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  setPaintColor(*gm, gm->painterColorOf(ColorWallType));
  Sounds::play(engine(), Sounds::Wall);

  // The burst is parented to the player so that it runs along with it. Without a player there
  // is nowhere to put it; the colour change and the boost still happen.
  if (qf::GameObject* player = scene().findWithTag(Tags::Player)) {
    if (const qf::GameObject* burstPf = gm->changeColorEffect.get()) {
      const glm::vec3 at = player->transform().position();
      qf::GameObject& burst =
          scene().instantiate(*burstPf, {at.x, kBurstHeight, at.z}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), player);
      if (auto* effect = burst.getComponent<initColorEffect>()) effect->init(ColorWallType);
      burst.transform().setLocalScale(glm::vec3(kBurstScale));
    }
  }
  isUsed = true;

  // The boost belongs to the GameManager so that it outlives the wall; a second wall restarts it.
  if (gm->currentSpeedCoroutine) gm->stopRoutine(gm->currentSpeedCoroutine);
  gm->currentSpeedCoroutine = gm->startRoutine(gm->goBonusSpeed());
}

void ChangeColor::describe(qf::SchemaBuilder<ChangeColor>& s) {
  s.field("ColorWallType", &ChangeColor::ColorWallType)
      .field("particleSystem", &ChangeColor::particleSystem)
      .field("isFirstWall", &ChangeColor::isFirstWall)
      .op("Awake2", &ChangeColor::Awake2);
}
