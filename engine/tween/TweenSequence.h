#pragma once
// Descriptions of tweens, and a sequence of them played one after another.

#include <functional>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Easing.h"

namespace qf {

/// A value running from `from` to `to` over `duration` seconds.
struct ValueTweenDesc {
  float from = 0.0f;
  float to = 1.0f;
  /// Seconds; 0 or less finishes in the first frame, on `to`.
  float duration = 1.0f;
  Easing easing = Easing::Default;
  /// Called once per frame with the eased value; the last call gets `to` exactly.
  std::function<void(float)> onValue{};
  /// Called once, right after the last value.
  std::function<void()> onComplete{};
  /// The object whose state the callbacks change (usually the caller's own object). Once it is
  /// destroyed the tween stops without calling anything. Null: the callbacks touch nothing that
  /// can die.
  Ref<GameObject> owner{};
};

/// An object's world position moving in a straight line to `to` over `duration` seconds, from
/// where it is when the move begins.
struct MoveTweenDesc {
  /// The object moved; once it is destroyed the tween stops and never touches it.
  Ref<GameObject> target{};
  /// World position, units.
  glm::vec3 to{0.0f};
  /// Seconds; 0 or less jumps to `to` in the first frame.
  float duration = 1.0f;
  Easing easing = Easing::Default;
  /// Called once, right after the object reached `to`.
  std::function<void()> onComplete{};
};

/// Tweens played in turn: each begins when the one before ends (the time left over in that frame
/// counts for it), and a move begins from where the object is at that moment.
class TweenSequence {
 public:
  using Step = std::variant<ValueTweenDesc, MoveTweenDesc>;

  /// Adds a value tween at the end.
  TweenSequence& append(ValueTweenDesc tween) {
    steps_.emplace_back(std::move(tween));
    return *this;
  }
  /// Adds a move at the end.
  TweenSequence& append(MoveTweenDesc tween) {
    steps_.emplace_back(std::move(tween));
    return *this;
  }
  /// Called once, right after the last tween ended; not called if the sequence was stopped.
  TweenSequence& onComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
  }
  /// An object whose destruction stops the whole sequence (besides each step's own target).
  TweenSequence& owner(Ref<GameObject> object) {
    owner_ = object;
    return *this;
  }

  [[nodiscard]] const std::vector<Step>& steps() const { return steps_; }
  [[nodiscard]] bool empty() const { return steps_.empty(); }

 private:
  friend class TweenSystem;
  std::vector<Step> steps_;
  std::function<void()> onComplete_;
  Ref<GameObject> owner_;
};

}  // namespace qf
