#pragma once
// How far a frame is from its reference picture, the one measure the reference image tests
// judge by: the mean difference per pixel (the largest of its three channels, 0 to 255) and the
// share of pixels that differ strongly. Software rasterisers may differ by a unit here and
// there; a changed look moves far more. ReferenceImageTest holds the desktop's frame to it, and
// compare-frame (tests/support/compare_frame.cpp) the web page's; each sets its own tolerance.

#include <algorithm>
#include <cstdlib>
#include <cstddef>

#include "support/Png.h"

namespace qf::test {

/// A pixel differs strongly when one of its channels is off by more than this.
inline constexpr int kStrongPixelDifference = 48;

struct FrameDifference {
  double meanPerPixel = 0.0;
  long strongPixels = 0;
  double strongShare = 0.0;  // of all pixels
};

/// Both pictures must have the same size (the caller checks it: a size change is its own fault).
inline FrameDifference frameDifference(const Picture& got, const Picture& want) {
  FrameDifference d;
  const std::size_t pixels = std::min(got.rgb.size(), want.rgb.size()) / 3;
  if (pixels == 0) return d;
  double total = 0.0;
  for (std::size_t i = 0; i < pixels * 3; i += 3) {
    const int most = std::max({std::abs(got.rgb[i] - want.rgb[i]), std::abs(got.rgb[i + 1] - want.rgb[i + 1]),
                               std::abs(got.rgb[i + 2] - want.rgb[i + 2])});
    total += most;
    d.strongPixels += most > kStrongPixelDifference;
  }
  d.meanPerPixel = total / static_cast<double>(pixels);
  d.strongShare = static_cast<double>(d.strongPixels) / static_cast<double>(pixels);
  return d;
}

}  // namespace qf::test
