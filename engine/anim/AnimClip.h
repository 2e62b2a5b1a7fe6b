#pragma once
// AnimClip: keyframed curves and timed events, as the level designer writes them in scene and
// template files (inside an Animator's states).
//
//   {"name": "paint", "loop": false,
//    "curves": [{"path": "spriteAnimation", "property": "Scale",
//                "keys": [{"time": 0, "vector": [1, 1, 1]}, {"time": 0.2, "vector": [1.3, 1.3, 1.3]}]},
//               {"path": "", "property": "Alpha", "component": "SpriteRenderer",
//                "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}]}],
//    "events": [{"time": 0.5, "operation": "removeAnimation"}]}

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Color.h"
#include "engine/core/Schema.h"

namespace qf {

/// What a curve animates.
enum class AnimProperty : std::uint8_t {
  Position,  ///< local position (key `vector`)
  Rotation,  ///< local rotation, Euler degrees applied about z, then x, then y as in scene files (key `vector`)
  Scale,     ///< local scale (key `vector`)
  Color,     ///< a colour of a component (key `color`), by default its field "color"
  Alpha,     ///< only the alpha of that colour (key `value`)
  Active,    ///< whether the object is active: value >= 0.5 (key `value`; never blended)
  Float,     ///< a float field of a component (key `value`)
};

/// How values between two keys are found.
enum class AnimInterpolation : std::uint8_t {
  Linear,  ///< straight blend
  Step,    ///< holds the earlier key's value until the next key
  Smooth,  ///< ease in and out (smoothstep)
};

/// One key of a curve. Only the member the curve's property uses matters.
struct AnimKey {
  using IsSchemaStruct = void;
  /// Clip time, seconds.
  float time = 0.0f;
  /// Alpha, Active and Float curves.
  float value = 0.0f;
  /// Position, Rotation (degrees) and Scale curves.
  glm::vec3 vector{0.0f};
  /// Color curves.
  Color color{};

  /// Fields for scene files.
  static void describe(StructBuilder<AnimKey>& s);
};

/// One animated property of the animator's object or of a descendant.
struct AnimCurve {
  using IsSchemaStruct = void;
  /// Slash-separated path of child names from the animator's object ("" for the object itself).
  std::string path{};
  /// What is animated.
  AnimProperty property = AnimProperty::Position;
  /// Color, Alpha, Float: registered type name of the component ("" for the first component
  /// that has the field).
  std::string component{};
  /// Color, Alpha, Float: the field ("" means "color" for Color and Alpha).
  std::string field{};
  /// How values between keys are found.
  AnimInterpolation interpolation = AnimInterpolation::Linear;
  /// Position and Scale: only these axes are written ("y": the object keeps its x and z, e.g.
  /// a label placed by code that floats up); "" writes all three.
  std::string axes{};
  /// Position, Rotation and Scale: the keys are offsets from the pose the object had when the
  /// state was entered (position added, rotation applied after, scale multiplied) instead of
  /// absolute local values, so one clip works wherever the object was put.
  bool relative = false;
  /// Keys in increasing time (the animator sorts them if they are not).
  std::vector<AnimKey> keys{};

  /// The value at clip time `t` seconds as (x, y, z, w): the vector, the colour's r, g, b, a,
  /// or the scalar in x. Before the first key: the first key; after the last: the last. A curve
  /// without keys gives zero.
  [[nodiscard]] glm::vec4 sample(float t) const;

  /// Fields for scene files.
  static void describe(StructBuilder<AnimCurve>& s);
};

/// A call to an operation of the behaviours of the animator's object at a clip time.
struct AnimEvent {
  using IsSchemaStruct = void;
  /// Clip time, seconds.
  float time = 0.0f;
  /// Operation name (through the Schema, on every component of the object that has it).
  std::string operation{};
  /// Argument as text, for operations that take one.
  std::string argument{};

  /// Fields for scene files.
  static void describe(StructBuilder<AnimEvent>& s);
};

struct AnimClip {
  using IsSchemaStruct = void;
  /// Name for messages.
  std::string name{};
  /// Length in seconds; 0 or less: the time of the last key or event.
  float length = 0.0f;
  /// A looping clip starts over at its end; a clip played once holds its last pose.
  bool loop = false;
  /// Animated properties.
  std::vector<AnimCurve> curves{};
  /// Timed calls.
  std::vector<AnimEvent> events{};

  /// The clip's length in seconds (never negative).
  [[nodiscard]] float duration() const;
  /// Sorts keys and events by time (stable, so equal times keep their order).
  void sortByTime();

  /// Fields for scene files.
  static void describe(StructBuilder<AnimClip>& s);
};

}  // namespace qf

QF_ENUM_NAMES(qf::AnimProperty, "Position", "Rotation", "Scale", "Color", "Alpha", "Active", "Float");
QF_ENUM_NAMES(qf::AnimInterpolation, "Linear", "Step", "Smooth");
