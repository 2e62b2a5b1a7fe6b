#include "engine/data/JsonFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qf {

Result<Json> parseJsonText(std::string_view text, const std::string& display) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // nlohmann prefixes "[json.exception.parse_error.101] "; the rest already reads
    // "parse error at line L, column C: ...".
    std::string what = e.what();
    if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
      what.erase(0, close + 2);
    return Error{display + ": " + what};
  }
}

Result<Json> readJsonFile(const std::filesystem::path& file, const std::string& display) {
  std::error_code ec;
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
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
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
