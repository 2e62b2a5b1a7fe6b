#pragma once
// Many levels in one session (`--autoplay --levels A..B`): the game's own reloads and taps carry
// the session from level to level. A completed level goes on to the next; a lost one is retried,
// and after `tries` losses the session skips it (the in-memory store of the session moves on to
// the next level: nothing the player keeps is touched). With `maxFrames`, a level still running
// after that many frames is "stuck": the session reports it and goes on to the next level, not
// trying it again (it would only stick again, at a high price in frames); balance sweeps ask for
// that. One JSON line is printed per level that ends, and a summary at the end. A level that goes
// on without end (no frame limit, or a scene whose reloads never lead on) stops the session (a
// "stalled" line, status 1).

#include <string>

namespace qf {
class Engine;
}  // namespace qf

namespace quillfen {

class LevelOutcome;

struct LevelsRunDesc {
  int first = 1;
  int last = 1;
  int tries = 3;  ///< losses of one level before it is skipped
  /// Game time after which a level that has neither ended nor led on to the next is called
  /// stalled (ten minutes; a level takes the bot about forty seconds): the session then stops
  /// with status 1 (a scene that never ends its levels, such as the editor's).
  double stallSeconds = 600.0;
  /// Frames a level may take before it is reported stuck and the session goes on (0: no limit).
  long long maxFrames = 0;
};

/// Reads "A..B" (A <= B, whole numbers from 1); false for anything else.
[[nodiscard]] bool parseLevelRange(const std::string& text, LevelsRunDesc& out);

/// Prints each ended level, applies the retry rule and quits after the last level (or, with
/// status 1, at a stalled level).
void installLevelsRun(LevelOutcome& outcome, const LevelsRunDesc& desc);

/// The summary line of the session.
[[nodiscard]] std::string levelsRunSummary();

}  // namespace quillfen
