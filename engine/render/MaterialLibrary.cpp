/*
 * Reads materials from JSON and keeps them by name as shared objects. loadFile() passes the file's
 * text to loadText(), which checks the whole document into a temporary list and only then hands
 * each entry to add(), so a rejected file changes nothing in the library. Errors carry the origin
 * and a path to the faulty value.
 */
#include "engine/render/MaterialLibrary.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace qf {
namespace {

using nlohmann::json;

Result<Color> parseColor(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4)
    return Error{fmt::format("{}: expected a colour [r, g, b] or [r, g, b, a] of 0-255 values", where)};
  // Alpha starts at 255, so a three-element colour comes out opaque.
  float c[4] = {0.0f, 0.0f, 0.0f, 255.0f};
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The index is appended to the path, so a bad green value in the third material reads
    // "/materials/2/color/1".
    if (!v[i].is_number()) return Error{fmt::format("{}/{}: expected a number from 0 to 255", where, i)};
    const double x = v[i].get<double>();
    if (x < 0.0 || x > 255.0) return Error{fmt::format("{}/{}: {} is outside 0-255", where, i, x)};
    c[i] = static_cast<float>(x);
  }
  return Color::fromBytes(c[0], c[1], c[2], c[3]);
}

}  // namespace

// Built on the first call and shared by all callers.
MaterialLibrary& MaterialLibrary::global() {
  static MaterialLibrary library;
  return library;
}

Status MaterialLibrary::loadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return Error{fmt::format("{}: cannot open the material file", path.string())};
  std::stringstream text;
  text << in.rdbuf();
  return loadText(text.str(), path.string());
}

Status MaterialLibrary::loadText(std::string_view text, std::string_view origin) {
  // The false argument turns off exceptions; a syntax error yields a discarded value, tested next.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error{fmt::format("{}: not valid JSON", origin)};
  if (!doc.is_object() || !doc.contains("materials") || !doc["materials"].is_array())
    return Error{fmt::format("{} /materials: expected an array of materials", origin)};
  std::vector<Material> parsed;
  // Catches repeats within this document only. A name already in the library is accepted and
  // overwrites that material.
  std::map<std::string, bool, std::less<>> seen;
  const json& list = doc["materials"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = fmt::format("{} /materials/{}", origin, i);
    const json& m = list[i];
    if (!m.is_object()) return Error{where + ": expected an object"};
    Material mat;
    for (const auto& [key, value] : m.items()) {
      if (key == "name") {
        if (!value.is_string() || value.get<std::string>().empty())
          return Error{where + "/name: expected a non-empty text"};
        mat.name = value.get<std::string>();
      } else if (key == "color") {
        auto c = parseColor(value, where + "/color");
        if (!c) return Error{c.error()};
        mat.color = c.value();
      } else if (key == "transparent" || key == "lit") {
        if (!value.is_boolean()) return Error{fmt::format("{}/{}: expected true or false", where, key)};
        (key == "lit" ? mat.lit : mat.transparent) = value.get<bool>();
      } else {
        // Unknown keys are errors, so a misspelt setting is not silently ignored.
        return Error{fmt::format("{}/{}: unknown key (expected name, color, transparent, lit)", where, key)};
      }
    }
    // Catches an entry lacking the name key, since an empty name was refused above.
    if (mat.name.empty()) return Error{where + ": the material has no name"};
    if (!seen.emplace(mat.name, true).second)
      return Error{fmt::format("{}/name: \"{}\" is defined twice", where, mat.name)};
    parsed.push_back(std::move(mat));
  }
  for (const Material& m : parsed) add(m);
  return {};
}

// Replacing assigns into the existing object instead of swapping the pointer, so everyone already
// holding that material sees the new settings.
MaterialPtr MaterialLibrary::add(const Material& material) {
  auto it = byName_.find(material.name);
  if (it != byName_.end()) {
    *it->second = material;
    return it->second;
  }
  auto owned = std::make_shared<Material>(material);
  byName_.emplace(material.name, owned);
  return owned;
}

// Returns null for an unknown name; a found material is the shared object itself, not a copy.
MaterialPtr MaterialLibrary::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [name, m] : byName_) out.push_back(name);
  return out;
}

}  // namespace qf
