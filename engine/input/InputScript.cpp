/*
 * Converts input scripts between JSON and InputScript and looks up what a script holds for a
 * frame. loadFile passes a file's whole text to parse, which stops at the first bad entry and
 * names its place; toJson writes the same keys back for saveFile. Frames count from 1, and parse
 * leaves the events sorted by frame, an order that length() and Input's playback depend on.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/WholeFile.h"

namespace qf {
namespace {

using nlohmann::json;

// actionFromName searches this list using the names from actionName, so reading and writing share
// one set of names. An action missing here could be written but not read back.
constexpr InputAction kActions[] = {InputAction::Press, InputAction::Drag, InputAction::Release, InputAction::Move,
                                    InputAction::Key};

std::optional<InputAction> actionFromName(std::string_view name) {
  for (InputAction a : kActions)
    if (name == actionName(a)) return a;
  return std::nullopt;
}

}  // namespace

const char* actionName(InputAction action) {
  switch (action) {
    case InputAction::Press: return "press";
    case InputAction::Drag: return "drag";
    case InputAction::Release: return "release";
    case InputAction::Move: return "move";
    case InputAction::Key: return "key";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

Result<InputScript> InputScript::loadFile(const std::filesystem::path& path) {
  std::error_code ec;
  // On some systems a folder opens as a stream and yields no text, which would then be reported as
  // invalid JSON. If this check itself fails, the open below reports the problem.
  if (std::filesystem::is_directory(path, ec)) return Error{fmt::format("{}: is a folder; expected an input script file", path.string())};
  std::ifstream in(path);
  if (!in) return Error{fmt::format("{}: cannot open the input script", path.string())};
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path.string());
}

namespace {
constexpr double kMaxFrameTime = 1.0;
}  // namespace

Result<InputScript> InputScript::parse(std::string_view text, std::string_view origin) {
  // The false turns exceptions off, so bad text comes back as a discarded value.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error{fmt::format("{}: not valid JSON", origin)};
  if (!doc.is_object()) return Error{fmt::format("{} /: expected an object with \"events\"", origin)};
  InputScript script;
  // Refusing unknown keys exposes a misspelling such as "frameTime", which would otherwise be
  // ignored without a word. Keys inside single events are not checked this way.
  for (const auto& [key, value] : doc.items()) {
    if (key != "events" && key != "frameTimes" && key != "frameSize")
      return Error{fmt::format("{} /{}: unknown key (expected events, frameTimes, frameSize)", origin, key)};
  }
  if (doc.contains("frameSize")) {
    const json& s = doc["frameSize"];
    // The range is tested as long long before the value is read as int; 4294967297 is refused
    // here, where a 32-bit int would have cut it down to 1.
    auto pixels = [](const json& v) { return v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 16384; };
    if (!s.is_array() || s.size() != 2 || !pixels(s[0]) || !pixels(s[1]))
      return Error{fmt::format("{} /frameSize: expected [width, height] in whole pixels from 1 to 16384", origin)};
    script.frameSize = {s[0].get<int>(), s[1].get<int>()};
  }
  if (doc.contains("frameTimes")) {
    const json& t = doc["frameTimes"];
    if (!t.is_array()) return Error{fmt::format("{} /frameTimes: expected an array of seconds", origin)};
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Up to 1 s a frame: recordings hold at most 0.1 s (the window loop caps a measured frame
      // there), and a longer "frame" is no frame of play, only a way to stall every timer. The
      // frame loop runs on floats, so the test is on the float the number becomes (1e-300 is
      // above 0 as a double and 0 as a float).
      const double given = t[i].is_number() ? t[i].get<double>() : 0.0;
      // The range is tested before the cast, since a double beyond a float's range has no defined
      // conversion. Whatever is refused becomes 0 and fails the next test: 1.5 and a string both
      // end up there.
      const float seconds = given > 0.0 && given <= kMaxFrameTime ? static_cast<float>(given) : 0.0f;
      if (!(seconds > 0.0f))
        return Error{fmt::format("{} /frameTimes/{}: expected a frame time in seconds above 0 and at most 1, got {}", origin, i,
                                 t[i].dump())};
      script.frameTimes.push_back(seconds);
    }
  }
  if (!doc.contains("events") || !doc["events"].is_array())
    return Error{fmt::format("{} /events: expected an array of events", origin)};
  const json& list = doc["events"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = fmt::format("{} /events/{}", origin, i);
    const json& e = list[i];
    if (!e.is_object()) return Error{where + ": expected an object"};
    // The order of the tests matters: [] on a const json needs the key to exist, and get() needs a
    // fitting type. Testing the sign here also keeps a negative frame from wrapping round when it
    // is read as unsigned below.
    if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<std::int64_t>() < 1)
      return Error{where + "/frame: expected a frame number from 1"};
    if (!e.contains("type") || !e["type"].is_string()) return Error{where + "/type: expected press, drag, release, move or key"};
    const auto action = actionFromName(e["type"].get<std::string>());
    if (!action)
      return Error{fmt::format("{}/type: \"{}\" is not press, drag, release, move or key", where, e["type"].get<std::string>())};
    ScriptedEvent ev;
    ev.frame = e["frame"].get<std::uint64_t>();
    ev.event.action = *action;
    // A key event needs only its name and a pointer event only x and y; fields of the other kind
    // are ignored.
    if (*action == InputAction::Key) {
      if (!e.contains("key") || !e["key"].is_string() || e["key"].get<std::string>().empty())
        return Error{where + "/key: expected a key name such as \"p\""};
      ev.event.key = e["key"].get<std::string>();
      // Input::keyPressed compares names exactly, so "P" in a script must become "p" to match.
      std::transform(ev.event.key.begin(), ev.event.key.end(), ev.event.key.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    } else {
      for (const char* axis : {"x", "y"})
        if (!e.contains(axis) || !e[axis].is_number()) return Error{fmt::format("{}/{}: expected a position in pixels", where, axis)};
      ev.event.position = {e["x"].get<float>(), e["y"].get<float>()};
    }
    script.events.push_back(std::move(ev));
  }
  // Stable, so events of one frame keep their order in the file. If a press and its release in
  // frame 5 changed places, Input would drop the release and the pointer would stay held.
  std::stable_sort(script.events.begin(), script.events.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  return script;
}

// An unset frame size is left out because parse refuses sizes below 1. The events array is written
// even when empty, because parse requires it.
std::string InputScript::toJson() const {
  json doc = json::object();
  if (frameSize.x > 0 && frameSize.y > 0) doc["frameSize"] = {frameSize.x, frameSize.y};
  if (!frameTimes.empty()) doc["frameTimes"] = frameTimes;
  json list = json::array();
  for (const ScriptedEvent& e : events) {
    json j = {{"frame", e.frame}, {"type", actionName(e.event.action)}};
    if (e.event.action == InputAction::Key) {
      j["key"] = e.event.key;
    } else {
      j["x"] = e.event.position.x;
      j["y"] = e.event.position.y;
    }
    list.push_back(std::move(j));
  }
  doc["events"] = std::move(list);
  return doc.dump(1);
}

Status InputScript::saveFile(const std::filesystem::path& path) const { return writeWholeFile(path, toJson() + '\n'); }

std::optional<float> InputScript::frameTime(std::uint64_t frame) const {
  // Frame 1 is entry 0. The test for frame 0 must come first, as frame - 1 would wrap round to a
  // huge index.
  if (frame < 1 || frame > frameTimes.size()) return std::nullopt;
  return frameTimes[frame - 1];
}

// The last frame that has a time or an event: 100 times and a last event in frame 120 give 120,
// and an empty script gives 0. Code that fills events itself must keep them in frame order, since
// only the last one is looked at.
std::uint64_t InputScript::length() const {
  std::uint64_t n = frameTimes.size();
  if (!events.empty()) n = std::max(n, events.back().frame);
  return n;
}

}  // namespace qf
