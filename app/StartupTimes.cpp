/*
 * Collects named startup phases as a chain: each mark measures from the one before and becomes the
 * start of the next, and the JSON report is built from that list.
 */
#include "StartupTimes.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace quillfen {

StartupTimes::StartupTimes() : start_(Clock::now()), last_(start_) {
  mainAtUnixMs_ = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void StartupTimes::mark(std::string name) {
  const Clock::time_point now = Clock::now();
  phases_.emplace_back(std::move(name), std::chrono::duration<double, std::milli>(now - last_).count());
  last_ = now;
}

bool StartupTimes::marked(const std::string& name) const {
  return std::any_of(phases_.begin(), phases_.end(), [&](const auto& p) { return p.first == name; });
}

std::string StartupTimes::json() const {
  nlohmann::ordered_json j;
  j["mainAtUnixMs"] = mainAtUnixMs_;
  nlohmann::ordered_json phases = nlohmann::ordered_json::object();
  // A name marked twice keeps its later time here, while totalMs still covers both.
  for (const auto& [name, ms] : phases_) phases[name] = ms;
  j["phasesMs"] = phases;
  // Ends at the last mark, not at the time of this call.
  j["totalMs"] = std::chrono::duration<double, std::milli>(last_ - start_).count();
  return j.dump();
}

}  // namespace quillfen
