#pragma once
// Easing curves of the tweens (the curves themselves come from tweeny).

namespace qf {

enum class Easing {
  /// The default: out-quad, fast at first and slowing to a stop.
  Default,
  /// Out-back: overshoots the end by up to about 10 % and settles back (overshoot 1.70158).
  OutBack,
  /// Constant speed.
  Linear,
};

/// The curve at `progress` (0 to 1) between `from` and `to`. Progress 1 may differ from `to` by
/// float rounding; tweens therefore finish on the end value itself.
[[nodiscard]] float ease(Easing easing, float progress, float from, float to);

}  // namespace qf
