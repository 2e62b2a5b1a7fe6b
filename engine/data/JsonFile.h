#pragma once
// Reading JSON content files and the small helpers every reader and writer of them shares.
// Documents keep their key order (ordered_json) so the first error reported is the first one a
// designer meets reading the file top to bottom, and dumps list fields in schema order.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace qf {

using Json = nlohmann::ordered_json;

/// Reads and parses a JSON file. Errors name `display` (the path as the user should read it):
/// "assets/scenes/X.json: no such file", "... : parse error at line 3, column 7: ...".
[[nodiscard]] Result<Json> readJsonFile(const std::filesystem::path& file, const std::string& display);

/// Parses JSON text; errors as readJsonFile, naming `display`.
[[nodiscard]] Result<Json> parseJsonText(std::string_view text, const std::string& display);

/// Appends one reference token to a JSON pointer ("/a" + "b/c" -> "/a/b~1c").
[[nodiscard]] std::string jsonPointerAppend(const std::string& pointer, std::string_view token);
[[nodiscard]] std::string jsonPointerAppend(const std::string& pointer, std::size_t index);

/// The error text of content files: "FILE POINTER: WHAT" ("FILE: WHAT" at the document root).
[[nodiscard]] Error contentError(const std::string& display, const std::string& pointer, std::string_view what);

/// A float as the JSON number with the shortest text that reads back to the same float
/// (0.1f is written 0.1, not 0.10000000149011612).
[[nodiscard]] Json jsonFloat(float value);

/// A file name for messages: relative to the parent of `assetsDir` when inside it
/// ("assets/scenes/GameScene.json"), else the path as given.
[[nodiscard]] std::string displayPath(const std::filesystem::path& file, const std::filesystem::path& assetsDir);

}  // namespace qf
