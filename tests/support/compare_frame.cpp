// compare-frame: holds a frame to its reference picture by the measure of the reference image
// tests (support/FrameDifference.h), for the web version's browser test, which takes its frame
// in a page and has no googletest of its own.
//
//   compare-frame FRAME REFERENCE MAX_MEAN MAX_STRONG_SHARE
//
// Prints one JSON line (the size and the difference) and exits 0 when the frame is within both
// bounds, 1 when it is not (or its size differs), 2 when a picture cannot be read or the
// arguments are wrong.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/FrameDifference.h"
#include "support/Png.h"

namespace {

std::optional<double> bound(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= 0.0)) return std::nullopt;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<double> maxMean = argc == 5 ? bound(argv[3]) : std::nullopt;
  const std::optional<double> maxShare = argc == 5 ? bound(argv[4]) : std::nullopt;
  if (!maxMean || !maxShare) {
    std::fprintf(stderr, "usage: compare-frame FRAME REFERENCE MAX_MEAN MAX_STRONG_SHARE (bounds: numbers from 0)\n");
    return 2;
  }
  std::string error;
  const std::optional<qf::test::Picture> got = qf::test::readPng(argv[1], error);
  const std::optional<qf::test::Picture> want = got ? qf::test::readPng(argv[2], error) : std::nullopt;
  if (!got || !want) {
    std::fprintf(stderr, "compare-frame: %s\n", error.c_str());
    return 2;
  }
  if (got->width != want->width || got->height != want->height) {
    std::printf("{\"size\":[%d,%d],\"referenceSize\":[%d,%d]}\n", got->width, got->height, want->width, want->height);
    return 1;
  }
  const qf::test::FrameDifference d = qf::test::frameDifference(*got, *want);
  std::printf("{\"size\":[%d,%d],\"meanPerPixel\":%.4f,\"strongPixels\":%ld,\"strongShare\":%.6f}\n", got->width, got->height,
              d.meanPerPixel, d.strongPixels, d.strongShare);
  return d.meanPerPixel <= *maxMean && d.strongShare <= *maxShare ? 0 : 1;
}
