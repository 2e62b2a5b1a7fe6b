/*
 * Runs a session over a range of levels: a text range becomes a descriptor, and two callbacks set
 * on LevelOutcome do the rest. One takes each ended try, prints it as a JSON line, adds it to the
 * totals and decides between another try, the next level and quitting; the other ends the session
 * with status 1 when a level stalls. Both write the file-wide tally that the summary reads, so the
 * summary is complete only after the last frame.
 */
#include "LevelsRun.h"

#include <cstdio>
#include <map>

#include <malloc.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "LevelOutcome.h"
#include "OptionValues.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/services/SettingsStore.h"
#include "game/common/Saturating.h"
#include "game/common/SettingsKeys.h"

namespace quillfen {
namespace {

// Heap in use in KiB: what the program holds, whatever the allocator keeps around it (glibc; 0
// elsewhere). Resident memory swings with what the allocator caches; this is what would creep
// if the program leaked.
long heapKiB() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  // mallinfo2 came with glibc 2.33; its size_t fields do not wrap on a large heap as the int
  // fields of mallinfo do.
  return static_cast<long>(mallinfo2().uordblks / 1024);
#else
  return 0;
#endif
}

// Resident memory of the process in KiB (Linux; 0 where /proc is not there).
long residentKiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  // statm counts pages: 2500 resident pages of 4096 bytes give 2500 * 4 = 10000 KiB.
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A try that gets its level skipped raises both lostTries and skipped; a stuck one raises stuck
// but not lostTries.
struct Tally {
  int completed = 0, lostTries = 0, skipped = 0, stuck = 0, stalled = 0;
  long long frames = 0;
  double wallSeconds = 0.0;
  int diamonds = 0;
  std::map<int, int> losses;  // per level
};
Tally tally;

}  // namespace

bool parseLevelRange(const std::string& text, LevelsRunDesc& out) {
  const auto dots = text.find("..");
  if (dots == std::string::npos) return false;
  // The upper bound keeps the casts to int in range. "1...5" fails because ".5" is left for the
  // second number, and `out` stays untouched on failure.
  const auto a = wholeNumber(text.substr(0, dots), 1, 1'000'000'000);
  const auto b = wholeNumber(text.substr(dots + 2), 1, 1'000'000'000);
  if (!a || !b || *a > *b) return false;
  out.first = static_cast<int>(*a);
  out.last = static_cast<int>(*b);
  return true;
}

void installLevelsRun(LevelOutcome& outcome, const LevelsRunDesc& desc) {
  outcome.frameLimit = desc.maxFrames;
  outcome.onFinished = [desc](qf::Engine& e, const FinishedLevel& f) {
    int& losses = tally.losses[f.level];
    if (!f.completed) ++losses;
    // With tries = 3, losses 1 and 2 print "lost" and leave the level to be retried; the third
    // prints "skipped".
    const bool skip = !f.completed && !f.unfinished && losses >= desc.tries;
    nlohmann::ordered_json j;
    j["level"] = f.level;
    j["result"] = f.completed ? "completed" : f.unfinished ? "stuck" : skip ? "skipped" : "lost";
    // A failed try is already counted in losses, a completed one is not: a win after two losses is
    // try 3.
    j["try"] = f.completed ? losses + 1 : losses;
    j["score"] = f.score;
    j["multiplier"] = f.multiplier;
    j["diamonds"] = f.diamondsWon;
    j["peakInk"] = f.peakInk;
    j["power"] = f.power;
    j["spent"] = f.diamondsSpent;
    j["bank"] = f.diamondsStored;
    j["frames"] = f.framesPlayed;
    j["wallSeconds"] = f.wallSeconds;
    j["rssKiB"] = residentKiB();
    j["heapKiB"] = heapKiB();
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
    tally.frames += f.framesPlayed;
    tally.wallSeconds += f.wallSeconds;
    tally.diamonds += f.diamondsWon;
    if (f.completed) ++tally.completed;
    if (!f.completed && !f.unfinished) ++tally.lostTries;
    if (skip) ++tally.skipped;
    if (f.unfinished) ++tally.stuck;
    if (skip || f.unfinished) {
      // The retry tap reloads the scene, which reads the level from the session's store; a
      // stuck level waits for no tap, so it is reloaded here.
      if (auto* store = e.module<qf::SettingsStore>()) store->set(SettingsKeys::CurrentLevelIndex, saturatingAdd(f.level, 1));
      if (f.unfinished) e.scenes().load("GameScene");
    }
    // A plain loss on the last level does not quit, since it still has tries left.
    if ((f.completed || skip || f.unfinished) && f.level >= desc.last) e.requestQuit(0);
  };
  outcome.stallSeconds = desc.stallSeconds;
  outcome.onStalled = [](qf::Engine& e, int level, long long frames) {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["result"] = "stalled";
    j["frames"] = frames;
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "quillfen: level %d has not ended after %lld frames (10 minutes of play); the session stops (does the scene "
                 "end its levels?)\n",
                 level, frames);
    ++tally.stalled;
    tally.frames += frames;
    e.requestQuit(1);
  };
}

std::string levelsRunSummary() {
  nlohmann::ordered_json j;
  j["summary"] = true;
  j["completed"] = tally.completed;
  j["lostTries"] = tally.lostTries;
  j["skipped"] = tally.skipped;
  j["stuck"] = tally.stuck;
  j["stalled"] = tally.stalled;
  j["diamonds"] = tally.diamonds;
  j["frames"] = tally.frames;
  j["wallSeconds"] = tally.wallSeconds;
  // Without wall time, as when no level ended, the ratio is 0 rather than a division by zero.
  j["simulatedPerWallSecond"] = tally.wallSeconds > 0.0 ? static_cast<double>(tally.frames) / 60.0 / tally.wallSeconds : 0.0;
  return j.dump();
}

}  // namespace quillfen
