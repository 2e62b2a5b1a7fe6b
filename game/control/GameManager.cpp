#include "game/control/GameManager.h"

#include "game/display/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/input/Input.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SocialClient.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Layers.h"
#include "game/common/PointLabelPool.h"
#include "game/common/Tags.h"
#include "game/common/Saturating.h"
#include "game/common/SettingsKeys.h"
#include "game/finale/RewardEffect.h"
#include "game/ink/IncreaseEncre.h"
#include "game/common/Sounds.h"

namespace {

// The scene a tap reloads: a lost level restarts, a won one starts the next level.
constexpr const char* kGameScene = "GameScene";
// The progression name every analytics event carries.
constexpr const char* kProgression = "lvl";

// Gravity of the game's world: heavier than Earth's so the thrown painter lands quickly.
constexpr glm::vec3 kWorldGravity{0.0f, -30.81f, 0.0f};

// Labels are display only: an unwired label must not stop the game step that writes it.
void setLabel(const qf::Ref<qf::Text>& label, const std::string& text) {
  if (qf::Text* t = label.get()) t->setText(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Level start, second start-up step, progress step

void GameManager::awake() {
  if (!instance) instance = this;
  // The ink gauge reports to the shared instance.
  if (instance.get() == this && increase) increase->sizeListener = qf::Ref<qf::Behaviour>(this);

  if (auto* physics = engine().module<qf::PhysicsWorld>()) {
    physics->setGravity(kWorldGravity);
    Layers::applyCollisions(*physics);
  }

  const qf::SettingsStore* store = engine().module<qf::SettingsStore>();
  if (!store) spdlog::warn("GameManager: no settings store; playing with fresh-install values");
  // Every key by the store's one rule: its kind, its range, its default.
  auto read = [&](const auto& setting) { return store ? store->get(setting) : setting.fallback; };
  currentLevelIndex = read(SettingsKeys::CurrentLevelIndex);
  powerStatBonus = static_cast<float>(read(SettingsKeys::PowerStatBonus));
  percentLevelup = read(SettingsKeys::PercentLevelup);
  diams = read(SettingsKeys::NbDiams);

  isGameStarted = false;
  gameOver = false;
  levelCompleted = false;
  isGameEnd = false;
  isEndGameValide = false;

  if (auto* analytics = engine().module<qf::AnalyticsClient>()) {
    analytics->initialize();
    analytics->addProgressionEvent(qf::ProgressionStatus::Start, kProgression, std::to_string(currentLevelIndex));
  }
}

void GameManager::start() {
  // The application identifier is configuration handed to the client by the program's settings.
  if (auto* social = engine().module<qf::SocialClient>()) social->initialize("en_US");
  setLabel(diamsText, std::to_string(diams));
  // The steering hint teaches the one gesture; a player past the first level knows it.
  if (hand) hand->setActive(currentLevelIndex == 1);
}

void GameManager::update() {
  const qf::Input* input = engine().module<qf::Input>();
  const bool tapped = input && input->tapped();
  if (tapped && levelCompleted) {
    engine().scenes().load(kGameScene);
    return;
  }
  if (tapped && gameOver) {
    engine().scenes().load(kGameScene);
    return;
  }
  if (gameOver) {
    if (!isValideGameOver) {
      isValideGameOver = true;
      if (auto* analytics = engine().module<qf::AnalyticsClient>())
        analytics->addProgressionEvent(qf::ProgressionStatus::Fail, kProgression, std::to_string(currentLevelIndex),
                                       score);
    }
    return;
  }

  setLabel(currentLevelText2, std::to_string(currentLevelIndex));
  measureProgress();
  setLabel(scoreText, std::to_string(score));
  setLabel(scoreTextTmp, std::to_string(score));
}

void GameManager::measureProgress() {
  // Only the z components count: the track runs along +z and the finish line spans it.
  auto remainingTo = [this](const qf::GameObject& finish) {
    return std::fabs(finish.transform().position().z - 1.3f - painterColor->transform().position().z) - 2.0f;
  };
  if (!isArriveFounded) {
    if (qf::GameObject* ground = scene().findWithTag(Tags::GroundBonus)) {
      groundBonus = ground;
      ground->setActive(false);
    }
    qf::GameObject* finish = scene().findWithTag(Tags::Arrive);
    if (!finish) return;  // the bar keeps its value and throw mode cannot start yet
    arrive = finish;
    isArriveFounded = true;
    maxDistance = remainingTo(*finish);
  }
  qf::GameObject* finish = arrive.get();
  if (!finish) return;  // the finish line is gone: nothing left to measure against

  const float remaining = remainingTo(*finish);
  if (remaining < distance) distance = remaining;  // progress never goes back

  if (maxDistance <= 0.0f) {
    // The finish line was found less than 2 units ahead: there is no way left to cover, so the
    // run counts as complete instead of dividing by zero (or by a negative length, which would
    // keep the bar at 0 and the level from ever ending).
    percent = 1.0f;
  } else {
    percent = (maxDistance - distance) / maxDistance;
  }

  if (percent >= 0.7f) {
    if (qf::GameObject* ground = groundBonus.get()) ground->setActive(true);
  }
  if (percent < 0.0f) {
    percent = 0.0f;
  } else if (percent >= 0.98f) {
    isModeLancer = true;
    percent = 1.0f;
  }
  if (qf::Slider* bar = slider.get()) bar->setValue(percent);
}

// ---------------------------------------------------------------------------------------------
// Painter size, palette and timed effects

void GameManager::increaserOrDecreasePainter(bool isMore, bool isCount) {
  if (isMore) {
    if (isCount) lvlPainter += 1;
    instance->score += 1;
    showPointLabel(qf::Color::fromBytes(36, 255, 0), 30.0f);
  } else {
    if (isCount) lvlPainter -= 1;
  }
  painterScale(isMore);
}

void GameManager::painterScale(bool isMore) {
  const float extra = stepInscreseDecrese * static_cast<float>(lvlPainter - 1);
  qf::Transform& body = painter->transform();
  glm::vec3 s = body.localScale();
  body.setLocalScale({s.x, defaultPainterSize + extra, s.z});
  qf::Transform& roller = painterColor->transform();
  s = roller.localScale();
  roller.setLocalScale({s.x, defaultPainterColorSize + extra, s.z});
  startRoutine(isMore ? goIncreasePainter() : goDecreasePainter());
}

qf::Routine GameManager::goIncreasePainter() {
  constexpr float d = 0.17f;
  float t = 0.0f;
  // Handles, not references: the end pieces may be gone by a later frame, and a dead handle
  // ends this routine cleanly instead of touching freed memory.
  const qf::Ref<qf::GameObject> left = painterIncreaseLeft;
  const qf::Ref<qf::GameObject> right = painterIncreaseRight;
  left->setActive(true);
  right->setActive(true);
  left->transform().setLocalPosition({0.0f, 0.5f, 0.0f});
  left->transform().setLocalScale({1.15f, 0.5f, 1.15f});
  right->transform().setLocalPosition({0.0f, -0.5f, 0.0f});
  right->transform().setLocalScale({1.15f, 0.5f, 1.15f});
  while (t <= 1.0f) {
    const float h = 0.5f - 0.5f * t;
    left->transform().setLocalScale({1.15f, h, 1.15f});
    left->transform().setLocalPosition({0.0f, 1.0f - h, 0.0f});
    right->transform().setLocalScale({1.15f, h, 1.15f});
    right->transform().setLocalPosition({0.0f, -(1.0f - h), 0.0f});
    t += engine().time().deltaTime / d;
    co_await qf::nextFrame();
  }
  left->setActive(false);
  right->setActive(false);
}

qf::Routine GameManager::goDecreasePainter() {
  constexpr float d = 0.2f;
  constexpr float s = 0.1f;
  float t = 0.0f;
  const qf::Ref<qf::GameObject> body = painter;
  const qf::Ref<qf::GameObject> left = painterIncreaseLeft;
  const qf::Ref<qf::GameObject> right = painterIncreaseRight;
  if (auto* mesh = body->getComponent<qf::MeshRenderer>()) mesh->setEnabled(false);
  left->setActive(true);
  right->setActive(true);
  left->transform().setLocalPosition({0.0f, s + 0.9f, 0.0f});
  left->transform().setLocalScale({1.15f, s, 1.15f});
  right->transform().setLocalPosition({0.0f, -(s + 0.9f), 0.0f});
  right->transform().setLocalScale({1.15f, s, 1.15f});
  while (t <= 1.0f) {
    const float a = t * s;
    left->transform().setLocalScale({1.15f, s - a, 1.15f});
    right->transform().setLocalScale({1.15f, s - a, 1.15f});
    left->transform().setLocalPosition({0.0f, s + 0.9f - a, 0.0f});
    right->transform().setLocalPosition({0.0f, -(s + 0.9f) + a, 0.0f});
    t += engine().time().deltaTime / d;
    co_await qf::nextFrame();
  }
  left->setActive(false);
  right->setActive(false);
  if (auto* mesh = body->getComponent<qf::MeshRenderer>()) mesh->setEnabled(true);
}

qf::Routine GameManager::goBonusSpeed() {
  constexpr float d = 4.0f;
  float t = 0.0f;
  instance->bonusSpeed = instance->bonusSpeedMax;
  co_await qf::waitSeconds(d);
  while (t <= 1.0f) {
    // The normalized time itself is subtracted, so the decay speeds up every frame and depends
    // on the frame rate; the designer tuned the boost with that curve.
    GameManager& gm = *instance;
    gm.bonusSpeed -= t;
    t += engine().time().deltaTime / d;
    if (gm.bonusSpeed < 0.0f) gm.bonusSpeed = 0.0f;
    co_await qf::nextFrame();
  }
  instance->bonusSpeed = 0.0f;
}

void GameManager::goStartInvulnerable() {
  if (!isInvulnarable) startRoutine(goInvulnerable());
}

qf::Routine GameManager::goInvulnerable() {
  isInvulnarable = true;
  co_await qf::waitSeconds(0.2f);
  isInvulnarable = false;
}

const qf::MaterialPtr& GameManager::wallMaterialOf(ColorWallType type) const {
  switch (type) {
    case ColorWallType::GREEN: return greenWallMat;
    case ColorWallType::RED: return redWallMat;
    case ColorWallType::BLUE: return blueWallMat;
    case ColorWallType::YELLOW: return yellowWallMat;
    case ColorWallType::PINK: return pinkWallMat;
    case ColorWallType::VIOLET: return violetWallMat;
    case ColorWallType::ORANGE: return orangeWallMat;
  }
  QF_ASSERT(false, "not a ColorWallType value");
  return greenWallMat;
}

qf::Color GameManager::wallColorOf(ColorWallType type) const {
  switch (type) {
    case ColorWallType::GREEN: return greenWallColor;
    case ColorWallType::RED: return redWallColor;
    case ColorWallType::BLUE: return blueWallColor;
    case ColorWallType::YELLOW: return yellowWallColor;
    case ColorWallType::PINK: return pinkWallColor;
    case ColorWallType::VIOLET: return violetWallColor;
    case ColorWallType::ORANGE: return orangeWallColor;
  }
  QF_ASSERT(false, "not a ColorWallType value");
  return greenWallColor;
}

qf::Color GameManager::painterColorOf(ColorWallType type) const {
  switch (type) {
    case ColorWallType::GREEN: return greenPainter;
    case ColorWallType::RED: return redPainter;
    case ColorWallType::BLUE: return bluePainter;
    case ColorWallType::YELLOW: return yellowPainter;
    case ColorWallType::PINK: return pinkPainter;
    case ColorWallType::VIOLET: return violetPainter;
    case ColorWallType::ORANGE: return orangePainter;
  }
  QF_ASSERT(false, "not a ColorWallType value");
  return greenPainter;
}

// ---------------------------------------------------------------------------------------------
// Score, diamonds and popup

void GameManager::showPointLabel(const qf::Color& color, float offsetX) {
  pointLabels_.show(scene(), pointPf, canvasPanel, color, offsetX);
}

void GameManager::addDiams() {
  GameManager& gm = *instance;
  gm.diams = saturatingAdd(gm.diams, 1);
  setLabel(diamsText, std::to_string(gm.diams));
  showPointLabel(qf::Color::fromBytes(255, 0, 175), 30.0f);
}

qf::Routine GameManager::goScorePopup() {
  const int scoreTotal = static_cast<int>(multi * static_cast<float>(score));
  bool newBest = false;
  // The level's results reach the store together, in one transaction, before any counting:
  // the next level number, the best score and the diamonds won (collected ones plus the
  // multiplied score). A game killed at any moment of the popup leaves either the old values or
  // the new ones, never a level advanced without its diamonds. (Storing the diamonds only at
  // the end of the counting, 1.5 s later, lost them to a kill in between.)
  const bool firstRun = !isEndGameValide;
  if (firstRun) {
    if (auto* store = engine().module<qf::SettingsStore>()) {
      qf::SettingsStore::Transaction results(*store);
      // The last level there is plays again; the diamond count stops at the largest int.
      store->set(SettingsKeys::CurrentLevelIndex, saturatingAdd(currentLevelIndex, 1));
      if (scoreTotal > store->get(SettingsKeys::BestScore)) {
        store->set(SettingsKeys::BestScore, scoreTotal);
        newBest = true;
      }
      store->set(SettingsKeys::NbDiams, saturatingAdd(diams, scoreTotal));
      // A commit that cannot save keeps the results in memory for this session (the store warns
      // and saves them, together, once it can).
      results.commit();
    }
    isEndGameValide = true;
    if (auto* analytics = engine().module<qf::AnalyticsClient>())
      analytics->addProgressionEvent(qf::ProgressionStatus::Complete, kProgression,
                                     std::to_string(currentLevelIndex), score);
  }

  RewardEffect* reward = panelScore2->getComponent<RewardEffect>();
  // A handle, not the pointer, crosses the waits below: the panel may be gone by then.
  const qf::Ref<qf::Text> diamsWonLabel = reward ? reward->currentScoreDiams : qf::Ref<qf::Text>{};
  if (reward) {
    setLabel(reward->newScoreOrScoreText, newBest ? "NEW HIGHSCORE !" : "SCORE");
    setLabel(reward->currentScore, std::to_string(score));
    setLabel(diamsWonLabel, "+" + std::to_string(score));
  }
  setLabel(multiText, multiStr);
  panelScore2->setActive(true);

  co_await qf::waitSeconds(0.5f);

  countUp(static_cast<float>(score), static_cast<float>(scoreTotal), [diamsWonLabel](float v) {
    setLabel(diamsWonLabel, "+" + std::to_string(static_cast<int>(v)));
  });
  co_await qf::waitSeconds(1.0f);

  const int diamsBefore = diams;
  const qf::Ref<GameManager> self = this;
  const int diamsAfter = saturatingAdd(diamsBefore, scoreTotal);
  countUp(static_cast<float>(diamsBefore), static_cast<float>(diamsAfter), [self, diamsAfter](float v) {
    if (GameManager* gm = self.get()) {
      // A float near the top of the int range may round above it.
      gm->diams = std::min(saturatingInt(v), diamsAfter);
      setLabel(gm->diamsText, std::to_string(gm->diams));
    }
  });
  // A second run of the popup in one level (not something the game does) stores the diamonds
  // again here, as it always did; the first run stored them with the level's other results.
  // The count from before the counting: without a tween system countUp() has already moved
  // `diams` to its end value, and adding scoreTotal to that would store the diamonds twice.
  if (!firstRun)
    if (auto* store = engine().module<qf::SettingsStore>()) store->set(SettingsKeys::NbDiams, diamsAfter);
  levelCompleted = true;
  co_await qf::nextFrame();
}

void GameManager::countUp(float from, float to, std::function<void(float)> onValue) {
  if (qf::TweenSystem* tweens = engine().module<qf::TweenSystem>()) {
    qf::Engine* e = &engine();
    auto counting = [e, onValue = std::move(onValue)](float v) {
      Sounds::play(*e, Sounds::Count);
      onValue(v);
    };
    tweens->value({.from = from, .to = to, .duration = 1.0f, .onValue = std::move(counting), .owner = gameObject()});
  } else {
    onValue(to);  // no tween system (tools, bare tests): show the end value at once
  }
}

// ---------------------------------------------------------------------------------------------
// Ink

void GameManager::changeEncre() { increase->ChangeEncre(5); }
void GameManager::decEncre(float amount) { increase->decreaseMaluseEncre(amount); }
void GameManager::incEncre(float amount) { increase->increaseMaluseEncre(amount); }

// ---------------------------------------------------------------------------------------------

void GameManager::describe(qf::SchemaBuilder<GameManager>& s) {
  s.field("pfPoint", &GameManager::pfPoint)
      .field("painter", &GameManager::painter)
      .field("painterColor", &GameManager::painterColor)
      .field("increase", &GameManager::increase)
      .field("currentLevelText2", &GameManager::currentLevelText2)
      .field("changeColorEffect", &GameManager::changeColorEffect)
      .field("diamsColorEffect", &GameManager::diamsColorEffect)
      .field("painterContainer", &GameManager::painterContainer)
      .field("painterIncreaseLeft", &GameManager::painterIncreaseLeft)
      .field("painterIncreaseRight", &GameManager::painterIncreaseRight)
      .field("multiText", &GameManager::multiText)
      .field("panelScore2", &GameManager::panelScore2)
      .field("greenWallMat", &GameManager::greenWallMat)
      .field("greenWallColor", &GameManager::greenWallColor)
      .field("greenPainter", &GameManager::greenPainter)
      .field("yellowWallMat", &GameManager::yellowWallMat)
      .field("yellowWallColor", &GameManager::yellowWallColor)
      .field("yellowPainter", &GameManager::yellowPainter)
      .field("blueWallMat", &GameManager::blueWallMat)
      .field("blueWallColor", &GameManager::blueWallColor)
      .field("bluePainter", &GameManager::bluePainter)
      .field("redWallMat", &GameManager::redWallMat)
      .field("redWallColor", &GameManager::redWallColor)
      .field("redPainter", &GameManager::redPainter)
      .field("pinkWallMat", &GameManager::pinkWallMat)
      .field("pinkWallColor", &GameManager::pinkWallColor)
      .field("pinkPainter", &GameManager::pinkPainter)
      .field("violetWallMat", &GameManager::violetWallMat)
      .field("violetWallColor", &GameManager::violetWallColor)
      .field("violetPainter", &GameManager::violetPainter)
      .field("orangeWallMat", &GameManager::orangeWallMat)
      .field("orangeWallColor", &GameManager::orangeWallColor)
      .field("orangePainter", &GameManager::orangePainter)
      .field("bonusSpeedMax", &GameManager::bonusSpeedMax)
      .field("bonusSpeed", &GameManager::bonusSpeed)
      .field("lvlPainter", &GameManager::lvlPainter)
      .field("lvlPainterMax", &GameManager::lvlPainterMax)
      .field("defaultPainterSize", &GameManager::defaultPainterSize)
      .field("defaultPainterColorSize", &GameManager::defaultPainterColorSize)
      .field("isOk", &GameManager::isOk)
      .field("scoreText", &GameManager::scoreText)
      .field("scoreTextTmp", &GameManager::scoreTextTmp)
      .field("score", &GameManager::score)
      .field("diamsText", &GameManager::diamsText)
      .field("lastScore", &GameManager::lastScore)
      .field("distance", &GameManager::distance)
      .field("maxDistance", &GameManager::maxDistance)
      .field("slider", &GameManager::slider)
      .field("powerStatBonus", &GameManager::powerStatBonus)
      .field("percentLevelup", &GameManager::percentLevelup)
      .field("canvasPanel", &GameManager::canvasPanel)
      .field("pointPf", &GameManager::pointPf)
      .field("isModeLancer", &GameManager::isModeLancer)
      .field("cameraFollow", &GameManager::cameraFollow)
      .field("hand", &GameManager::hand)
      .field("ContainerFactice", &GameManager::ContainerFactice)
      .field("painterColorFactice", &GameManager::painterColorFactice)
      .field("groundBonus", &GameManager::groundBonus)
      .field("isBlockPOwer", &GameManager::isBlockPOwer)
      .field("powerBonus", &GameManager::powerBonus)
      .field("percentpowerBonus", &GameManager::percentpowerBonus)
      .field("isWaitForScore", &GameManager::isWaitForScore)
      .field("multi", &GameManager::multi)
      .field("multiStr", &GameManager::multiStr)
      .field("currentLevelText", &GameManager::currentLevelText)
      .field("isEndGameValide", &GameManager::isEndGameValide)
      .field("diams", &GameManager::diams)
      .field("isInvulnarable", &GameManager::isInvulnarable)
      .field("explosionEffect", &GameManager::explosionEffect)
      .field("isGameStarted", &GameManager::isGameStarted)
      // Private to the game's code, which never changes it; the designer's editor scene sets it.
      .field("isEditMod", &GameManager::isEditMod);
  s.op("goBonusSpeed", &GameManager::goBonusSpeed)
      .op("goStartInvulnerable", &GameManager::goStartInvulnerable)
      .op("goInvulnerable", &GameManager::goInvulnerable)
      .op("goIncreasePainter", &GameManager::goIncreasePainter)
      .op("goDecreasePainter", &GameManager::goDecreasePainter)
      .op("addDiams", &GameManager::addDiams)
      .op("goScorePopup", &GameManager::goScorePopup)
      .op("changeEncre", &GameManager::changeEncre)
      .op("decEncre", &GameManager::decEncre)
      .op("incEncre", &GameManager::incEncre);
}
