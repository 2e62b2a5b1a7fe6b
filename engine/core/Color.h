#pragma once
// RGBA colour, four floats from 0 to 1.

#include <cmath>

namespace qf {

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  /// A colour from 0-255 channel values, each stored as value/255.
  static constexpr Color fromBytes(float r, float g, float b, float a = 255.0f) {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

/// Channel-wise linear interpolation.
constexpr Color lerp(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace qf
