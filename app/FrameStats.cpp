/*
 * Turns the gap between successive endFrame calls into one sample a frame, joined with the
 * renderer's counters, and condenses the samples into JSON on request. endFrame appends to frames_
 * and widens the least and most pairs as it goes, while summaryJson sorts copies, so it changes
 * nothing and can be called again. The first endFrame call only starts the clock, so n calls leave
 * n - 1 samples.
 */
#include "FrameStats.h"

#include <algorithm>
#include <numeric>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/control/GameManager.h"
#include "StartupTimes.h"

namespace quillfen {

void FrameStats::endFrame(qf::Engine& engine) {
  // Read on entry, so the time this method itself takes, logging included, falls into the next
  // frame's sample.
  const auto now = std::chrono::steady_clock::now();
  // The first frame's time includes loading; frames are measured from one end to the next.
  if (!started_) {
    started_ = true;
    last_ = now;
    if (startup_) {
      startup_->mark("first frame");
      spdlog::info("stats: startup {}", startup_->json());
    }
    return;
  }
  Frame f;
  f.ms = std::chrono::duration<double, std::milli>(now - last_).count();
  last_ = now;
  int triangles = 0;
  if (const qf::Renderer* r = engine.module<qf::Renderer>()) {
    f.drawCalls = r->stats().drawCalls;
    f.instances = r->stats().instances;
    triangles = r->stats().triangles;
  }
  frames_.push_back(f);
  if (f.ms > 16.0) spdlog::info("stats: frame {} took {:.1f} ms", engine.time().frameCount, f.ms);
  const int objects = static_cast<int>(engine.scene().objectCount());
  maxObjects_ = std::max(maxObjects_, objects);
  maxTriangles_ = std::max(maxTriangles_, triangles);
  // A new level starts with least and most both at this frame's count: 120, then 90 and 150, ends
  // as {90, 150}. The key is the level number, so a retry widens the same entry.
  auto [it, fresh] = drawCallsByLevel_.try_emplace(GameManager::currentLevelIndex, f.drawCalls, f.drawCalls);
  if (!fresh) it->second = {std::min(it->second.first, f.drawCalls), std::max(it->second.second, f.drawCalls)};
  if (const GameManager* gm = GameManager::instance.get(); gm && gm->isGameStarted && !gm->isModeLancer && !GameManager::gameOver) {
    runningInstances_ = {std::min(runningInstances_.first, f.instances), std::max(runningInstances_.second, f.instances)};
    runningDrawCalls_ = {std::min(runningDrawCalls_.first, f.drawCalls), std::max(runningDrawCalls_.second, f.drawCalls)};
  }

  if (engine.time().time >= nextLine_) {
    nextLine_ = engine.time().time + 1.0;
    spdlog::info("stats: {:.2f} ms a frame, {} draw calls, {} objects, {} triangles", f.ms, f.drawCalls, objects, triangles);
  }
}

std::string FrameStats::summaryJson() const {
  nlohmann::ordered_json j;
  std::vector<double> ms;
  for (const Frame& f : frames_) ms.push_back(f.ms);
  std::sort(ms.begin(), ms.end());
  const double mean = ms.empty() ? 0.0 : std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  j["frames"] = frames_.size();
  j["meanMs"] = mean;
  // The index rounds down: 250 samples give 250 * 99 / 100 = 247, with two slower ones above it.
  j["p99Ms"] = ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  j["maxMs"] = ms.empty() ? 0.0 : ms.back();
  j["over16Ms"] = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.0; });
  // The densest tenth: the frames with the most instances drawn.
  std::vector<Frame> dense = frames_;
  std::sort(dense.begin(), dense.end(), [](const Frame& a, const Frame& b) { return a.instances > b.instances; });
  // Fewer than ten samples would divide to none, so one is kept if there is any: 250 keep 25, 7
  // keep 1, 0 keep 0.
  dense.resize(std::max<std::size_t>(dense.size() / 10, std::min<std::size_t>(dense.size(), 1)));
  const double denseMs = dense.empty() ? 0.0 : std::accumulate(dense.begin(), dense.end(), 0.0, [](double s, const Frame& f) { return s + f.ms; }) /
                                                   static_cast<double>(dense.size());
  // The rate of the mean time, not the mean of the rates: frames of 5 and 15 ms average 10 ms,
  // which gives 100.
  j["densestFps"] = denseMs > 0.0 ? 1000.0 / denseMs : 0.0;
  j["densestMaxMs"] = dense.empty() ? 0.0 : std::max_element(dense.begin(), dense.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; })->ms;
  j["densestInstances"] = dense.empty() ? 0 : dense.front().instances;
  int maxCalls = 0;
  nlohmann::ordered_json byLevel = nlohmann::ordered_json::object();
  for (const auto& [level, range] : drawCallsByLevel_) {
    byLevel[std::to_string(level)] = {range.first, range.second};
    maxCalls = std::max(maxCalls, range.second);
  }
  j["drawCallsMax"] = maxCalls;
  j["drawCallsByLevel"] = byLevel;
  // The least values start at 1 << 30; this test keeps that start value out of the summary when no
  // frame of a run drew an instance.
  if (runningInstances_.second > 0) {
    j["running"] = {{"instances", {runningInstances_.first, runningInstances_.second}},
                    {"drawCalls", {runningDrawCalls_.first, runningDrawCalls_.second}}};
  }
  j["objectsMax"] = maxObjects_;
  j["trianglesMax"] = maxTriangles_;
  // Parsed back so that the startup times nest as JSON and not as one quoted string.
  if (startup_ && startup_->marked("first frame")) j["startup"] = nlohmann::ordered_json::parse(startup_->json());
  return nlohmann::ordered_json{{"stats", j}}.dump();
}

}  // namespace quillfen
