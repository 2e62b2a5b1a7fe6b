#pragma once
// Reading the numbers of the command line strictly: the whole text must be the number, within
// its range, so that a mistake gets a message that says what is allowed.

#include <optional>
#include <string>

namespace quillfen {

/// `text` as a whole number in [min, max]; nothing for anything else ("abc", "1.5", "", "2e3",
/// out of range).
[[nodiscard]] std::optional<long long> wholeNumber(const std::string& text, long long min, long long max);

/// `text` as a finite number in [min, max]; nothing for anything else ("nan", "inf", "1e400").
[[nodiscard]] std::optional<double> number(const std::string& text, double min, double max);

}  // namespace quillfen
