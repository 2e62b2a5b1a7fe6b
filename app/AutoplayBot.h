#pragma once
// AutoplayBot: plays the game through the input layer only, as a finger would: presses, drags
// and taps queued into Input (so --record captures them and a replay gives the same run). It
// looks at what a player sees, the objects on the track ahead of the runner (diamonds, grow and
// shrink gates, pink tiles), picks the lane worth most, steers there with the joystick, taps the
// power gauge and taps to go on after the popup or a loss.
//
// `skill` (0..1) is how well it plays: its reaction delay (up to 20 frames at 0), the error of
// its aim (up to 2.5 units across), and its tapping rate on the gauge (every 4 frames at 1,
// every 20 at 0); `gaugeTapEvery` fixes that rate instead, to compare throws at chosen rates.
// The aim error follows a fixed sequence that restarts from the level number and the try, so a
// level plays the same whatever the session played before it (a sweep can be cut into pieces)
// while a retry is not a copy of the lost try. The same level, try, skill and frame times give
// the same run.
//
// With `buysUpgrades` it also spends diamonds like a player who always upgrades: at a level's
// start, before its first touch, it taps the upgrade panel's button for as long as the button
// shows that the stored diamonds pay for a step (one tap a frame), then starts the run.

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/EngineModule.h"
#include "engine/core/Object.h"
#include "engine/input/InputEvent.h"

namespace qf {
class GameObject;
class Scene;
}  // namespace qf

namespace quillfen {

struct AutoplayDesc {
  /// How well the bot plays, 0..1 (clamped).
  float skill = 1.0f;
  /// Frames between taps on the power gauge; 0: the rate follows the skill.
  int gaugeTapEvery = 0;
  /// Taps the upgrade button at each level's start while the stored diamonds pay.
  bool buysUpgrades = false;
};

class AutoplayBot final : public qf::EngineModule {
 public:
  explicit AutoplayBot(const AutoplayDesc& desc);

  /// Decides this frame's touches (applied by Input at the next frame).
  void afterLateUpdate(qf::Engine& engine) override;

 private:
  enum class Phase { Waiting, Running, Throwing, Ended };

  static void touch(qf::Engine& engine, qf::InputAction action, glm::vec2 at);
  /// Taps the upgrade button when it shows that a step is paid for; false when it does not.
  static bool tapUpgradeIfPaid(qf::Engine& engine);
  [[nodiscard]] float bestLane(qf::Engine& engine, float runnerX, float runnerZ);
  /// The pieces it looks at, in the order it weighs them, found again only when the scene's tag
  /// epoch says a find-by-tag answer may have changed (a piece laid, taken or left behind).
  const std::vector<std::pair<const qf::GameObject*, float>>& pieces(const qf::Scene& scene);

  float skill_;
  int gaugeTapEvery_;
  bool buysUpgrades_;
  qf::ObjectId level_{};  // the GameManager of the level being played (a new level gets a new one)
  int levelNumber_ = 0;   // and its number, to tell a retry from the next level
  int try_ = 0;
  Phase phase_ = Phase::Waiting;
  bool pressed_ = false;
  std::int64_t frame_ = 0;         // frames into the level
  std::int64_t endedAt_ = 0;       // frame the level ended
  std::deque<float> decisions_;    // target x, delayed by the reaction time
  std::uint32_t noise_ = 1;        // aim error, from a fixed sequence
  // pieces(): each with its worth, for the scene and tag epoch they were found in
  std::vector<std::pair<const qf::GameObject*, float>> pieces_;
  const qf::Scene* piecesScene_ = nullptr;
  std::uint64_t piecesEpoch_ = 0;
};

}  // namespace quillfen
