// The designer's map tool as the program runs it: `quillfen --map LEVEL [--text]`.
#include <string>

#include <gtest/gtest.h>

#include "support/RunProgram.h"

namespace {

std::string run(const std::string& args, int& status) { return qf::test::runProgram(QUILLFEN_BINARY, args, status); }

// Level 12 is the baseline: a second run must give the same text byte for byte, while levels 13
// and -12 must each give another.
TEST(MapToolTest, SameLevelSameMapTwoLevelsDiffer) {
  int status = 0;
  const std::string a = run("--map 12", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(a.front(), '{');
  // The keys are matched as plain text, so they also fix the spacing: a space after a colon would
  // fail. "ChangeColor" has no closing quote, so a longer name starting with it passes.
  for (const char* key : {"\"level\":12", "\"skyIndex\":", "\"startColor\":\"", "\"wallColor\":\"", "\"wallTemplate\":\"ChangeColor",
                          "\"diamonds\":[", "\"grow\":[", "\"shrink\":[", "\"pink\":[", "\"breakableWalls\":["})
    EXPECT_NE(a.find(key), std::string::npos) << key;
  EXPECT_EQ(a.find("\"breakableWalls\":[]"), std::string::npos) << "the walls stand after the first frame: " << a;
  EXPECT_EQ(a, run("--map 12", status));
  EXPECT_NE(a, run("--map 13", status));
  EXPECT_NE(run("--map=-12", status), a);
  EXPECT_EQ(status, 0);
}

TEST(MapToolTest, TextGridHasNineColumnsWithRowZeroAtTheBottom) {
  int status = 0;
  const std::string grid = run("--map 12 --text", status);
  ASSERT_EQ(status, 0);
  std::size_t lines = 0, start = 0;
  std::string last;
  // Each turn takes one line and steps past its newline. After the last newline `start` equals the
  // size, the loop ends, and `last` holds the bottom row.
  while (start < grid.size()) {
    const std::size_t end = grid.find('\n', start);
    last = grid.substr(start, end - start);
    EXPECT_EQ(last.size(), 9u) << "line " << lines;
    EXPECT_EQ(last.find_first_not_of("DGSPob"), std::string::npos) << last;
    ++lines;
    start = end + 1;
  }
  // Rows are printed from the top down, so with 168 lines the first is row 167 and the last is row
  // 0.
  EXPECT_EQ(lines, 168u);
  EXPECT_EQ(grid.substr(0, 9), "bbbbbbbbb");
  EXPECT_EQ(last, "ooooooooo");  // row 0: the first 13 rows never carry a mark
}

// Zero and both ends of the 32-bit range must come back with the same digits, so a number clamped
// or wrapped on the way fails.
TEST(MapToolTest, ExtremeLevelNumbersBuild) {
  for (const char* level : {"0", "-2147483648", "2147483647"}) {
    int status = 0;
    const std::string out = run(std::string("--map=") + level, status);
    EXPECT_EQ(status, 0) << level;
    EXPECT_NE(out.find(std::string("\"level\":") + level), std::string::npos) << out;
  }
}

}  // namespace
