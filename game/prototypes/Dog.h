#pragma once
// Dog: a companion that trots after a target (normally the runner).
//
// Every frame it aims at a point one unit ahead of the target and a few units to one side,
// turns towards it by at most 300 degrees a second, and walks along its own facing, faster the
// farther it is: 1.5 × d + 0.5 below 10 units, 15 from there on (the runner does 13), and it
// stops within 2 units, where its animation player gets the flag "isGameOver" (never cleared
// here). The side offset is redrawn every 3 s from -6..5; near the track's edges (|x| past 6)
// the companion keeps to the inner side instead. It walks along its facing, so it curves while
// it turns.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class Animator;
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class Dog : public qf::Behaviour {
 public:
  /// Turn rate, degrees per second.
  static constexpr float kTurnDegreesPerSecond = 300.0f;
  /// Seconds between two draws of the side offset.
  static constexpr float kOffsetPeriod = 3.0f;

  /// The object to follow.
  qf::Ref<qf::GameObject> Player;
  /// The companion's animation player.
  qf::Ref<qf::Animator> animator;

  /// Linear mapping of `from` from [fromMin, fromMax] onto [toMin, toMax], unclamped.
  static float Remap(float from, float fromMin, float fromMax, float toMin, float toMax);
  /// The walking speed at distance `d` from the goal (0 within 2 units).
  static float speedAt(float d);
  /// The side offset for a target at x, given the drawn offset.
  static float sideOffset(float targetX, float drawn);

  void update() override;

  /// The side offset drawn last (0 until the first draw).
  [[nodiscard]] float drawnOffset() const { return decallLongTime; }

  static void describe(qf::SchemaBuilder<Dog>& s);

 private:
  float time = 0.0f;
  float decallLongTime = 0.0f;
};
