#pragma once
// StartupTimes (`--stats`): where the time from main() to the first frame goes, phase by phase,
// so that what is the game's own work (reading its files, building the level, the first frame's
// update) can be told from what belongs to the system (the window's GL context, the driver's
// shader compiles). Each phase is the steady-clock time from the previous mark to its own.
// Loading the shared libraries happens before main() and is not seen here; `mainAtUnixMs` (the
// wall clock at main()) lets a script that started the process count it (scripts/startup-time).

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quillfen {

class StartupTimes {
 public:
  /// Starts the clock: made first thing in main().
  StartupTimes();
  /// Ends the phase `name` now (phases follow one another in the order marked).
  void mark(std::string name);
  /// {"mainAtUnixMs": .., "phasesMs": {name: ms, ...}, "totalMs": ..} (milliseconds).
  [[nodiscard]] std::string json() const;
  /// True once `name` has been marked.
  [[nodiscard]] bool marked(const std::string& name) const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  Clock::time_point last_;
  double mainAtUnixMs_ = 0.0;
  std::vector<std::pair<std::string, double>> phases_;
};

}  // namespace quillfen
