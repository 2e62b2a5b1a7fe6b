/*
 * Parses option text into range-checked numbers, returning nullopt on failure so that the caller
 * words the message.
 */
#include "OptionValues.h"

#include <charconv>
#include <cmath>

#include "engine/core/StdCompat.h"

namespace quillfen {

std::optional<long long> wholeNumber(const std::string& text, long long min, long long max) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // Parsing "12x" succeeds but stops at the x, so only `at != end` rejects it.
  if (text.empty() || ec != std::errc{} || at != end || value < min || value > max) return std::nullopt;
  return value;
}

std::optional<double> number(const std::string& text, double min, double max) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = qf::fromChars(text.data(), end, value);
  // NaN compares false with both bounds, so it needs the isfinite test.
  if (text.empty() || ec != std::errc{} || at != end || !std::isfinite(value) || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace quillfen
