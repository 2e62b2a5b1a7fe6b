/*
 * Turns one column of a settings row into a typed value, or into words saying why it is not one.
 * The type SQLite really stored is checked against the row's kind before the value is fetched, and
 * good() and bad() fill exactly one of the two result fields.
 */
#include "engine/services/StoredValue.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <SQLiteCpp/Column.h>
#include <sqlite3.h>

namespace qf {
namespace {

std::string describe(const SQLite::Column& value) {
  switch (value.getType()) {
    case SQLITE_INTEGER: return "the whole number " + std::to_string(value.getInt64());
    case SQLITE_FLOAT: {
      char text[40];
      std::snprintf(text, sizeof text, "the number %.9g", value.getDouble());
      return text;
    }
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "bytes";
    default: return "nothing";
  }
}

StoredValueRead good(StoredValue value) { return StoredValueRead{.value = std::move(value), .problem = {}}; }
StoredValueRead bad(std::string problem) { return StoredValueRead{.value = std::nullopt, .problem = std::move(problem)}; }

}  // namespace

StoredValueRead readStoredValue(std::int64_t kind, const SQLite::Column& value) {
  const int type = value.getType();
  switch (kind) {
    case 0:
      if (type == SQLITE_INTEGER) {
        const std::int64_t v = value.getInt64();
        // Checked before the cast, which would otherwise change the number: 2147483648 is refused
        // here.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
          return good(static_cast<std::int32_t>(v));
      }
      return bad(describe(value) + " where a 32-bit whole number belongs");
    case 1:
      // Whole numbers count too, so a stored 5 reads as 5.0f.
      if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
        const double v = value.getDouble();
        // 1e300 is finite as a double but beyond float range, where the cast would be undefined.
        if (std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))
          return good(static_cast<float>(v));
      }
      return bad(describe(value) + " where a number belongs");
    case 2:
      // No conversion: the integer 7 is refused, though SQLite could render it as "7".
      if (type == SQLITE_TEXT) return good(value.getString());
      return bad(describe(value) + " where text belongs");
    default: return bad("an unknown kind " + std::to_string(kind));
  }
}

}  // namespace qf
