#pragma once
// The state machine parts of an Animator, as written in scene and template files:
//
//   "flags": [{"name": "isCenter"}],
//   "defaultState": "Idle",
//   "states": [{"name": "Idle"}, {"name": "Paint", "clip": {...}}],
//   "transitions": [{"from": "Idle", "to": "Paint", "conditions": [{"flag": "isCenter", "value": true}]}]

#include <string>
#include <vector>

#include "engine/anim/AnimClip.h"
#include "engine/core/Schema.h"

namespace qf {

/// A named boolean flag and its value (its start value in a scene file).
struct AnimFlag {
  using IsSchemaStruct = void;
  /// Flag name and value.
  std::string name{};
  bool value = false;

  /// Fields for scene files.
  static void describe(StructBuilder<AnimFlag>& s);
};

/// Holds when the flag has the given value (a flag never set reads false).
struct AnimCondition {
  using IsSchemaStruct = void;
  /// Flag name.
  std::string flag{};
  /// Value the flag must have.
  bool value = true;

  /// Fields for scene files.
  static void describe(StructBuilder<AnimCondition>& s);
};

/// A move from one state to another once every condition holds.
struct AnimTransition {
  using IsSchemaStruct = void;
  /// Source state name; "" or "*" for any state (then a transition into the current state
  /// itself is skipped, so a held flag does not restart the state every frame).
  std::string from{};
  /// Target state name.
  std::string to{};
  /// All must hold; none: the transition waits only for the exit time.
  std::vector<AnimCondition> conditions{};
  /// Seconds that must have passed in the source state (0 or more), or -1 for no wait.
  float exitTime = -1.0f;

  /// Fields for scene files.
  static void describe(StructBuilder<AnimTransition>& s);
};

/// A state plays its clip from the start each time it is entered.
struct AnimState {
  using IsSchemaStruct = void;
  /// State name and the clip it plays (an empty clip poses nothing).
  std::string name{};
  AnimClip clip{};
  /// Playback speed factor of this state.
  float speed = 1.0f;

  /// Fields for scene files.
  static void describe(StructBuilder<AnimState>& s);
};

}  // namespace qf
