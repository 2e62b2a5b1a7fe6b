#pragma once
// InputScript: input events by frame, with optional frame times -- what `--script FILE` plays
// back and `--record FILE` writes.
//
// File format (JSON):
//   { "frameSize": [432, 936],                   optional: frame pixels the positions refer to
//     "frameTimes": [0.0167, 0.0171, ...],       optional: seconds of frame 1, 2, ... (recorded)
//     "events": [
//       { "frame": 30, "type": "press",   "x": 216, "y": 300 },
//       { "frame": 31, "type": "drag",    "x": 240, "y": 300 },
//       { "frame": 40, "type": "release", "x": 240, "y": 300 },
//       { "frame": 60, "type": "key",     "key": "p" } ] }
// Frames count from 1 (the first frame of the run). Positions are frame pixels, origin bottom
// left, y up. Events of one frame apply in file order. A recorded session lists every frame's
// time, so a headless replay steps the same times and ends in the same state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Result.h"
#include "engine/input/InputEvent.h"

namespace qf {

/// An event and the frame it belongs to.
struct ScriptedEvent {
  std::uint64_t frame = 1;
  InputEvent event;
  friend bool operator==(const ScriptedEvent&, const ScriptedEvent&) = default;
};

class InputScript {
 public:
  /// Events in frame order (events of one frame in the order they happened).
  std::vector<ScriptedEvent> events;
  /// Seconds of frame 1, 2, ...; empty when the script gives none.
  std::vector<float> frameTimes;
  /// Frame pixels the positions were taken in (0 x 0: not given).
  glm::ivec2 frameSize{0, 0};

  /// Reads a script file; errors name the file, the JSON pointer and what was expected.
  [[nodiscard]] static Result<InputScript> loadFile(const std::filesystem::path& path);
  /// Same as loadFile for text in memory; `origin` names it in errors.
  [[nodiscard]] static Result<InputScript> parse(std::string_view json, std::string_view origin);
  /// The script as JSON text.
  [[nodiscard]] std::string toJson() const;
  /// Writes the script (folders created as needed); fails naming the file and the OS's reason.
  [[nodiscard]] Status saveFile(const std::filesystem::path& path) const;

  /// The recorded time of `frame` (1-based), if the script has one.
  [[nodiscard]] std::optional<float> frameTime(std::uint64_t frame) const;
  /// The last frame the script covers (its frame times or its last event), 0 when empty.
  [[nodiscard]] std::uint64_t length() const;
};

}  // namespace qf
