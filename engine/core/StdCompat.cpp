#include "engine/core/StdCompat.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qf {
namespace {

// Writes `text` into [first, last) or reports that it does not fit, as std::to_chars does.
std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

bool readsBackAs(const std::string& text, float value) { return std::strtof(text.c_str(), nullptr) == value; }

// `digits` (no leading zero) times 10^(exponent - digits.size() + 1), written in fixed notation.
std::string fixedText(const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  if (exponent >= count - 1) return digits + std::string(static_cast<std::size_t>(exponent - count + 1), '0');
  return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." + digits.substr(static_cast<std::size_t>(exponent + 1));
}

// The same number in scientific notation as printf's %e writes it (two exponent digits at least).
std::string scientificText(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char e[16];
  std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + e;
}

// Adds `step` (+1 or -1) to a string of decimal digits; the exponent follows a carry or borrow
// that changes the number of leading digits. Returns false when the result would be zero.
bool stepDigits(std::string& digits, int& exponent, int step) {
  const std::size_t length = digits.size();
  long long n = std::stoll(digits) + step;
  if (n <= 0) return false;
  std::string next = std::to_string(n);
  if (next.size() > length) {  // 99 + 1 = 100: one more leading digit
    ++exponent;
    next.pop_back();
  } else if (next.size() < length) {  // 10 - 1 = 9: one leading digit less
    --exponent;
    next += '9';
  }
  digits = next;
  return true;
}

template <class T>
std::from_chars_result parseWith(const char* first, const char* last, T& value, T (*convert)(const char*, char**)) {
  // from_chars takes no leading whitespace or plus sign, and reads "0x1p3" as 0 followed by text.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' ||
                     *p == 'N'))
    return {first, std::errc::invalid_argument};
  const std::string text(first, last);
  std::string head = text;
  if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) head = text.substr(0, static_cast<std::size_t>(p - first) + 1);
  errno = 0;
  char* end = nullptr;
  const T parsed = convert(head.c_str(), &end);
  if (end == head.c_str()) return {first, std::errc::invalid_argument};
  const char* at = first + (end - head.c_str());
  if (errno == ERANGE) return {at, std::errc::result_out_of_range};
  value = parsed;
  return {at, std::errc{}};
}

}  // namespace

std::to_chars_result shortestFloatChars(char* first, char* last, float value) {
  if (std::isnan(value)) return put(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return put(first, last, value < 0 ? "-inf" : "inf");
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0.0f) return put(first, last, sign + "0");
  const float magnitude = std::fabs(value);
  // The fewest significant digits that read back as the value. printf gives the nearest string of
  // each length; where the value sits next to a power of two its round-trip interval is lopsided,
  // so the neighbours of that string are tried as well before taking one digit more.
  for (int precision = 1; precision <= 9; ++precision) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(magnitude));
    const char* e = std::strchr(buffer, 'e');
    std::string digits;
    for (const char* c = buffer; c != e; ++c)
      if (*c != '.') digits += *c;
    const int exponent = std::atoi(e + 1);
    std::string found;
    int foundExponent = exponent;
    if (readsBackAs(scientificText(digits, exponent), magnitude)) {
      found = digits;
    } else {
      for (int step : {-1, 1}) {
        std::string d = digits;
        int x = exponent;
        if (stepDigits(d, x, step) && readsBackAs(scientificText(d, x), magnitude)) {
          found = d;
          foundExponent = x;
          break;
        }
      }
    }
    if (found.empty()) continue;
    while (found.size() > 1 && found.back() == '0') found.pop_back();
    const std::string fixed = fixedText(found, foundExponent), scientific = scientificText(found, foundExponent);
    if (scientific.size() < fixed.size()) return put(first, last, sign + scientific);
    // A whole number written in fixed notation shows its exact digits, not the shortest ones
    // padded with zeros (the same length either way).
    if (foundExponent >= static_cast<int>(found.size()) - 1) {
      char whole[64];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
      return put(first, last, sign + whole);
    }
    return put(first, last, sign + fixed);
  }
  return put(first, last, sign + "0");  // not reached: nine digits always read back
}

std::from_chars_result parseFloatChars(const char* first, const char* last, float& value) {
  return parseWith<float>(first, last, value, [](const char* s, char** end) { return std::strtof(s, end); });
}

std::from_chars_result parseFloatChars(const char* first, const char* last, double& value) {
  return parseWith<double>(first, last, value, [](const char* s, char** end) { return std::strtod(s, end); });
}

#if defined(__cpp_lib_to_chars)
std::to_chars_result toChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result toChars(char* first, char* last, float value) { return shortestFloatChars(first, last, value); }
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
  return parseFloatChars(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return parseFloatChars(first, last, value);
}
#endif

}  // namespace qf
