#include "engine/data/JsonFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <system_error>
#include <vector>

#include "engine/core/StdCompat.h"

namespace qf {

namespace {

// Where the parser stands, as a JSON pointer: nlohmann reports a number it cannot hold (1e309)
// with its text only, and the content errors of this project name the place.
class PointerTracker {
 public:
  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: frames_.push_back({false, 0, {}}); break;
      case Json::parse_event_t::array_start: frames_.push_back({true, 0, {}}); break;
      case Json::parse_event_t::key: frames_.back().key = parsed.get<std::string>(); break;
      case Json::parse_event_t::value:
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        frames_.pop_back();
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        break;
    }
    return true;
  }
  // The pointer of the value being read now.
  [[nodiscard]] std::string pointer() const {
    std::string out;
    for (const Frame& f : frames_) out = f.array ? jsonPointerAppend(out, f.count) : jsonPointerAppend(out, f.key);
    return out;
  }

 private:
  struct Frame {
    bool array;
    std::size_t count;
    std::string key;
  };
  std::vector<Frame> frames_;
};

// nlohmann prefixes "[json.exception.parse_error.101] "; the rest reads on its own.
std::string withoutPrefix(std::string what) {
  if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos) what.erase(0, close + 2);
  return what;
}

// The pointer of the value at which parsing `text` fails. nlohmann's callback parser looks over
// the whole enclosing array at the end of each of its objects (a scene of n objects costs n²), so
// it runs only to name the place of an error the plain parse has met.
std::string pointerOfFailure(std::string_view text) {
  PointerTracker tracker;
  try {
    const Json ignored = Json::parse(text.begin(), text.end(), std::ref(tracker));
  } catch (const Json::exception&) {
  }
  return tracker.pointer();
}

}  // namespace

Result<Json> parseJsonText(std::string_view text, const std::string& display) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // "parse error at line L, column C: ..."
    return Error{display + ": " + withoutPrefix(e.what())};
  } catch (const Json::out_of_range& e) {
    // A number beyond what a double holds ("number overflow parsing '1e309'").
    return contentError(display, pointerOfFailure(text), "expected a number a double can hold; " + withoutPrefix(e.what()));
  } catch (const Json::exception& e) {
    return contentError(display, pointerOfFailure(text), withoutPrefix(e.what()));
  }
}

Result<Json> readJsonFile(const std::filesystem::path& file, const std::string& display) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return Error{display + ": is a folder; expected a JSON file"};
  if (!std::filesystem::is_regular_file(file, ec)) return Error{display + ": no such file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{display + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{display + ": cannot be read"};
  return parseJsonText(text.str(), display);
}

std::string jsonPointerAppend(const std::string& pointer, std::string_view token) {
  std::string out = pointer;
  out.reserve(pointer.size() + token.size() + 1);
  out += '/';
  for (char c : token) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string jsonPointerAppend(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

Error contentError(const std::string& display, const std::string& pointer, std::string_view what) {
  std::string msg = display;
  if (!pointer.empty()) {
    msg += ' ';
    msg += pointer;
  }
  msg += ": ";
  msg += what;
  return Error{std::move(msg)};
}

Json jsonFloat(float value) {
  char buf[64];
  auto [end, ec] = toChars(buf, buf + sizeof buf, value);
  if (ec != std::errc{}) return static_cast<double>(value);
  *end = '\0';
  // The shortest float text read as a double prints back as that same text, and reading it as
  // a float again gives the original bits.
  return std::strtod(buf, nullptr);
}

std::string displayPath(const std::filesystem::path& file, const std::filesystem::path& assetsDir) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(assetsDir, ec);
  const std::filesystem::path full = std::filesystem::weakly_canonical(file, ec);
  if (!ec && !base.empty()) {
    const std::filesystem::path rel = full.lexically_relative(base);
    if (!rel.empty() && *rel.begin() != "..") return (base.filename() / rel).generic_string();
  }
  return file.generic_string();
}

}  // namespace qf
