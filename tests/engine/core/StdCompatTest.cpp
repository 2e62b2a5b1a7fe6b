// The stand-ins for what an older standard library lacks give what the standard functions give:
// held against the desktop library's own over many values, and at the corners that differ most
// between implementations.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/StdCompat.h"

namespace qf {
namespace {

std::string standardText(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string fallbackText(float v) {
  char buf[64];
  const auto r = shortestFloatChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(buf, r.ptr);
}

TEST(StdCompat, ShortestFloatTextMatchesTheStandardLibrary) {
  const float corners[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 17.5f, 800.0f, 2.52f, 1e-7f, 123456789.0f, 1e10f, 3e38f,
                           std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 8388608.0f, 16777216.0f, 0.3f, 1.0f / 3.0f};
  for (float v : corners) EXPECT_EQ(fallbackText(v), standardText(v)) << "value bits " << bitCast<std::uint32_t>(v);
  // Powers of two sit where the round-trip interval is lopsided: every one of them.
  for (int e = -149; e <= 127; ++e) {
    const float v = std::ldexp(1.0f, e);
    EXPECT_EQ(fallbackText(v), standardText(v)) << "2^" << e;
  }
  // And random bit patterns over the whole range.
  std::mt19937 bits(7);
  int mismatches = 0;
  for (int i = 0; i < 100000; ++i) {
    const float v = bitCast<float>(static_cast<std::uint32_t>(bits()));
    if (std::isnan(v)) continue;
    if (fallbackText(v) != standardText(v) && ++mismatches <= 5)
      ADD_FAILURE() << fallbackText(v) << " != " << standardText(v) << " (bits " << bitCast<std::uint32_t>(v) << ")";
  }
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
    double mine = 0.0, standard = 0.0;
    const auto a = parseFloatChars(c.text, end, mine);
    const auto b = std::from_chars(c.text, end, standard);
    EXPECT_EQ(a.ec, c.ec) << c.text;
    EXPECT_EQ(a.ec, b.ec) << c.text;
    EXPECT_EQ(a.ptr - c.text, b.ptr - c.text) << c.text;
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
