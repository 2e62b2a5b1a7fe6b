#pragma once
// One value of the settings store and the rule for reading it back from a row of the file.
//
// A row holds a kind (0 int, 1 float, 2 text) and a value that SQLite keeps in whatever type it
// was given, since the column has none: anything may have written it (an older game, a tool, a
// damaged page that still passes the checks). A row is a value only when its value really is of
// its kind and fits it: a 32-bit whole number, a finite number within float range, or text.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace SQLite {
class Column;
}

namespace qf {

/// A value in memory; the alternative held is its kind (int, float, text), in the file's order.
using StoredValue = std::variant<std::int32_t, float, std::string>;

/// What a row of the file reads as.
struct StoredValueRead {
  /// The value, when the row holds one of its kind.
  std::optional<StoredValue> value;
  /// Otherwise what is wrong with it, for the log ("text where a whole number belongs").
  std::string problem;
};

/// Reads the value of a row of kind `kind`. Never throws.
[[nodiscard]] StoredValueRead readStoredValue(std::int64_t kind, const SQLite::Column& value);

}  // namespace qf
