#include "AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/FrameSize.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/generation/PlaqueGenerator.h"
#include "game/finale/UpgradeButtonLook.h"
#include "game/track/Increaser.h"
#include "game/track/Plaque.h"

namespace quillfen {
namespace {

// The track's columns (the bot reads the default tiles' layout, not the scene's).
constexpr float kLanePitch = PlaqueGenerator::tilePitchFor(PlaqueGenerator::kDefaultSizeScale);
constexpr int kLanes = 9;
constexpr float kLookAhead = 20.0f;  // units of track a player reads ahead

// The start of the aim error's sequence for one try of a level (a small integer hash, so that
// neighbouring levels and tries do not start on neighbouring values).
std::uint32_t noiseSeed(int level, int attempt) {
  std::uint32_t h = static_cast<std::uint32_t>(level) * 0x9E3779B1u ^ static_cast<std::uint32_t>(attempt) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h | 1u;
}

}  // namespace

AutoplayBot::AutoplayBot(const AutoplayDesc& desc)
    : skill_(std::clamp(desc.skill, 0.0f, 1.0f)),
      gaugeTapEvery_(desc.gaugeTapEvery > 0 ? desc.gaugeTapEvery : 4 + static_cast<int>(std::lround((1.0f - skill_) * 16.0f))),
      buysUpgrades_(desc.buysUpgrades) {}

void AutoplayBot::touch(qf::Engine& engine, qf::InputAction action, glm::vec2 at) {
  if (auto* input = engine.module<qf::Input>()) input->queue({.action = action, .position = at});
}

bool AutoplayBot::tapUpgradeIfPaid(qf::Engine& engine) {
  const UpgradeButtonLook* look = nullptr;
  for (const auto& root : engine.scene().rootObjects())
    if ((look = root->getComponentInChildren<UpgradeButtonLook>())) break;
  const qf::Button* button = look ? look->button.get() : nullptr;
  const qf::UiModule* ui = engine.module<qf::UiModule>();
  // What a player sees: a lively button means the stored diamonds pay for a step.
  if (!button || !button->interactable || !ui) return false;
  for (const qf::UiDrawItem& item : ui->drawItems()) {
    if (item.object.get() != &button->gameObject()) continue;
    const glm::vec2 at = (item.rect.min + item.rect.max) * 0.5f;
    touch(engine, qf::InputAction::Press, at);
    touch(engine, qf::InputAction::Release, at);
    return true;
  }
  return false;  // not on screen
}

const std::vector<std::pair<const qf::GameObject*, float>>& AutoplayBot::pieces(const qf::Scene& scene) {
  if (&scene == piecesScene_ && scene.tagEpoch() == piecesEpoch_) return pieces_;
  piecesScene_ = &scene;
  piecesEpoch_ = scene.tagEpoch();
  pieces_.clear();
  for (qf::GameObject* d : scene.findAllWithTag(Tags::Diams)) pieces_.emplace_back(d, 2.0f);
  for (qf::GameObject* g : scene.findAllWithTag(Tags::Increaser))
    if (const auto* inc = g->getComponent<Increaser>()) pieces_.emplace_back(g, inc->isIncrease ? 3.0f : -20.0f);
  // A tile turns pink only while the level is built (or in the designer's tool, never autoplayed).
  for (qf::GameObject* t : scene.findAllWithTag(Tags::Plaque))
    if (const auto* p = t->getComponent<Plaque>(); p && p->isMalus) pieces_.emplace_back(t, -3.0f);
  return pieces_;
}

float AutoplayBot::bestLane(qf::Engine& engine, float runnerX, float runnerZ) {
  float worth[kLanes] = {};
  auto laneOf = [](float x) { return std::clamp(static_cast<int>(std::lround(x / kLanePitch)) + kLanes / 2, 0, kLanes - 1); };
  auto add = [&](const qf::GameObject& o, float value) {
    const glm::vec3 p = o.transform().position();
    const float ahead = p.z - runnerZ;
    if (ahead < 1.0f || ahead > kLookAhead) return;
    // Nearer counts more; the roller is wider than a lane, so the lanes beside count half.
    const float w = value * (1.0f - ahead / (kLookAhead * 1.5f));
    const int lane = laneOf(p.x);
    worth[lane] += w;
  };
  for (const auto& [piece, value] : pieces(engine.scene())) add(*piece, value);
  // The best lane; among equals the one nearest the runner (no zigzag for nothing).
  int best = laneOf(runnerX);
  for (int lane = 0; lane < kLanes; ++lane) {
    const float margin = std::abs(lane - laneOf(runnerX)) * 0.15f;  // moving costs a little
    if (worth[lane] - margin > worth[best] + 1e-3f) best = lane;
  }
  return static_cast<float>(best - kLanes / 2) * kLanePitch;
}

void AutoplayBot::afterLateUpdate(qf::Engine& engine) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const glm::vec2 frame(qf::frameSize(engine));
  const glm::vec2 centre(frame.x * 0.5f, frame.y * 0.3f);
  constexpr auto kPress = qf::InputAction::Press, kDrag = qf::InputAction::Drag, kRelease = qf::InputAction::Release;

  if (gm->objectId() != level_) {  // a new level (or the retry of one)
    // A level left without ending (the session moved on) may have left the finger down.
    if (pressed_) touch(engine, kRelease, centre);
    level_ = gm->objectId();
    try_ = GameManager::currentLevelIndex == levelNumber_ ? try_ + 1 : 1;
    levelNumber_ = GameManager::currentLevelIndex;
    noise_ = noiseSeed(levelNumber_, try_);
    phase_ = Phase::Waiting;
    pressed_ = false;
    frame_ = 0;
    decisions_.clear();
  }
  ++frame_;

  if (GameManager::levelCompleted || GameManager::gameOver) {
    if (phase_ != Phase::Ended) {
      phase_ = Phase::Ended;
      endedAt_ = frame_;
      if (pressed_) touch(engine, kRelease, centre);
      pressed_ = false;
    }
    // A short look at the result, then a tap goes on (or retries).
    if (frame_ - endedAt_ == 45) {
      touch(engine, kPress, centre);
      touch(engine, kRelease, centre);
    }
    return;
  }
  switch (phase_) {
    case Phase::Waiting:
      // A tap on the button is applied in the next frame, which shows the button anew before
      // this hook runs again: one tap a frame buys each step once.
      if (buysUpgrades_ && tapUpgradeIfPaid(engine)) return;
      if (frame_ >= 10) {  // the first touch starts the run; the finger stays down to steer
        touch(engine, kPress, centre);
        pressed_ = true;
        phase_ = Phase::Running;
      }
      return;
    case Phase::Running: {
      if (gm->isModeLancer) {
        touch(engine, kRelease, centre);
        pressed_ = false;
        phase_ = Phase::Throwing;
        return;
      }
      const qf::GameObject* runner = engine.scene().findWithTag(Tags::Player);
      if (!runner) return;
      const glm::vec3 at = runner->transform().position();
      // What the player decided a reaction time ago, aimed with an error.
      noise_ = noise_ * 1664525u + 1013904223u;
      const float error = (static_cast<float>(noise_ >> 8) / 16777216.0f - 0.5f) * 5.0f * (1.0f - skill_);
      decisions_.push_back(bestLane(engine, at.x, at.z) + error);
      const auto delay = static_cast<std::size_t>(std::lround((1.0f - skill_) * 20.0f));
      if (decisions_.size() <= delay) return;
      const float target = decisions_.front();
      decisions_.pop_front();
      // Full deflection far from the target, easing in near it, straight ahead on it.
      const float offset = target - at.x;
      const float deflection = std::abs(offset) < 0.3f ? 0.0f : std::clamp(offset / 2.0f, -1.0f, 1.0f);
      touch(engine, kDrag, centre + glm::vec2(deflection * frame.x * 0.2f, 0.0f));
      return;
    }
    case Phase::Throwing: {
      if (!gm->isBlockPOwer && frame_ % gaugeTapEvery_ == 0) {
        touch(engine, kPress, centre);
        touch(engine, kRelease, centre);
      }
      return;
    }
    case Phase::Ended:
      return;
  }
}

}  // namespace quillfen
