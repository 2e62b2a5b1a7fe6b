#pragma once
// FrameStats (`--stats`): how heavy the frames are. Every second of game time it logs one line
// (frame time, draw calls, objects, triangles); at the end it gives a summary as one JSON object
// for benchmarks: frame times (mean, 99th percentile, worst, frames over 16 ms), the frames per
// second at the densest moment (the tenth of the frames that drew the most instances), and draw
// calls per level (least and most) and, while the runner is on the track, how the draw calls
// range against the instances drawn (the whole track at the start, a few hundred at the end). Headless runs count draw calls too: the program then builds
// every frame's draw list without drawing it. With the program's StartupTimes it also ends
// their last phase, the first frame, logs where the time to it went and adds it to the summary.

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineModule.h"

namespace quillfen {

class StartupTimes;

class FrameStats final : public qf::EngineModule {
 public:
  /// `startup` (may be null) must outlive the module.
  explicit FrameStats(StartupTimes* startup = nullptr) : startup_(startup) {}
  void endFrame(qf::Engine& engine) override;
  /// The summary (see the file comment).
  [[nodiscard]] std::string summaryJson() const;

 private:
  struct Frame {
    double ms = 0.0;
    int drawCalls = 0;
    int instances = 0;
  };
  std::vector<Frame> frames_;
  std::map<int, std::pair<int, int>> drawCallsByLevel_;
  std::chrono::steady_clock::time_point last_{};
  bool started_ = false;
  double nextLine_ = 1.0;
  // While the runner is on the track: the range of instances drawn and of draw calls.
  std::pair<int, int> runningInstances_{1 << 30, 0};
  std::pair<int, int> runningDrawCalls_{1 << 30, 0};
  StartupTimes* startup_ = nullptr;
  int maxObjects_ = 0;
  int maxTriangles_ = 0;
};

}  // namespace quillfen
