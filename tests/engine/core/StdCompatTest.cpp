// The stand-ins for what an older standard library lacks give what the standard functions give:
// held against the desktop library's own over many values, and at the corners that differ most
// between implementations. Where the library has no float std::to_chars (the web build), the
// fallback is held to the desktop library's texts through a digest of them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/StdCompat.h"

namespace qf {
namespace {

#if defined(__cpp_lib_to_chars)
std::string standardText(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
#endif

std::string fallbackText(float v) {
  char buf[64];
  const auto r = shortestFloatChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(buf, r.ptr);
}

// The values whose texts are compared: every power of two (where the round-trip interval is
// lopsided) and random bit patterns over the whole range.
std::vector<float> sampleFloats() {
  std::vector<float> values;
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  std::mt19937 bits(7);  // mt19937's raw outputs are the same in every standard library
  for (int i = 0; i < 100000; ++i) {
    const float v = bitCast<float>(static_cast<std::uint32_t>(bits()));
    if (!std::isnan(v)) values.push_back(v);
  }
  return values;
}

// FNV-1a over the texts, one line each.
template <class TextOf>
std::uint64_t textDigest(const std::vector<float>& values, TextOf textOf) {
  std::uint64_t h = 14695981039346656037ull;
  for (float v : values)
    for (char c : textOf(v) + "\n") h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// What libstdc++'s std::to_chars writes for sampleFloats(), as textDigest.
constexpr std::uint64_t kDesktopSampleDigest = 0x20817b3ee1af4a50ull;

TEST(StdCompat, ShortestFloatTextMatchesTheStandardLibrary) {
  // The corners, written out: the same text on every platform.
  const std::pair<float, const char*> corners[] = {
      {0.0f, "0"}, {-0.0f, "-0"}, {1.0f, "1"}, {-1.0f, "-1"}, {0.1f, "0.1"}, {17.5f, "17.5"}, {800.0f, "800"},
      {2.52f, "2.52"}, {1e-7f, "1e-07"}, {123456789.0f, "123456792"}, {1e10f, "1e+10"}, {3e38f, "3e+38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"}, {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"}, {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"}, {8388608.0f, "8388608"}, {16777216.0f, "16777216"},
      {0.3f, "0.3"}, {1.0f / 3.0f, "0.33333334"}};
  for (const auto& [v, text] : corners) {
    EXPECT_EQ(fallbackText(v), text) << "value bits " << bitCast<std::uint32_t>(v);
#if defined(__cpp_lib_to_chars)
    EXPECT_EQ(standardText(v), text) << "value bits " << bitCast<std::uint32_t>(v);
#endif
  }
  const std::vector<float> values = sampleFloats();
#if defined(__cpp_lib_to_chars)
  int mismatches = 0;
  for (float v : values)
    if (fallbackText(v) != standardText(v) && ++mismatches <= 5)
      ADD_FAILURE() << fallbackText(v) << " != " << standardText(v) << " (bits " << bitCast<std::uint32_t>(v) << ")";
  EXPECT_EQ(textDigest(values, standardText), kDesktopSampleDigest) << "the desktop library writes other texts";
#endif
  EXPECT_EQ(textDigest(values, fallbackText), kDesktopSampleDigest);
}

TEST(StdCompat, ShortestFloatTextReportsAFullBuffer) {
  char buf[3];
  EXPECT_EQ(shortestFloatChars(buf, buf + sizeof buf, 17.25f).ec, std::errc::value_too_large);
}

TEST(StdCompat, FloatParsingFollowsFromChars) {
  struct Case {
    const char* text;
    std::errc ec;
    std::size_t used;  // characters read
    double value;
  };
  const Case cases[] = {
      {"17.5", std::errc{}, 4, 17.5},        {"-0.25x", std::errc{}, 5, -0.25},
      {"1e3", std::errc{}, 3, 1000.0},       {" 1", std::errc::invalid_argument, 0, 0.0},
      {"+1", std::errc::invalid_argument, 0, 0.0}, {"0x10", std::errc{}, 1, 0.0},
      {"", std::errc::invalid_argument, 0, 0.0},  {"abc", std::errc::invalid_argument, 0, 0.0},
      {"1e999", std::errc::result_out_of_range, 5, 0.0},
  };
  for (const Case& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    double mine = 0.0;
    const auto a = parseFloatChars(c.text, end, mine);
    EXPECT_EQ(a.ec, c.ec) << c.text;
#if defined(__cpp_lib_to_chars)
    double standard = 0.0;
    const auto b = std::from_chars(c.text, end, standard);
    EXPECT_EQ(a.ec, b.ec) << c.text;
    EXPECT_EQ(a.ptr - c.text, b.ptr - c.text) << c.text;
#endif
    EXPECT_EQ(static_cast<std::size_t>(a.ptr - c.text), c.used) << c.text;
    if (c.ec == std::errc{}) {
      EXPECT_EQ(mine, c.value) << c.text;
      float f = 0.0f;
      EXPECT_EQ(parseFloatChars(c.text, end, f).ec, std::errc{});
      EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
    }
  }
}

}  // namespace
}  // namespace qf
