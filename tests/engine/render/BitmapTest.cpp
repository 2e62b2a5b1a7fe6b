// The CPU picture: blending, clipping at the edges, text, and the PNG it writes.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/Bitmap.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Renderer.h"
#include "support/Png.h"

namespace qf::test {
namespace {

TEST(Bitmap, RectanglesBlendAndStayInside) {
  Bitmap b(8, 4, Color{0, 0, 0, 1});
  // The second argument is a size, not a far corner: -3 + 5 = 2, so pixel 2 is the first left
  // alone.
  b.fillRect({-3, -3}, {5, 5}, Color{1, 0, 0, 1});  // partly outside: only (0..1, 0..1) is drawn
  EXPECT_EQ(b.pixel(1, 1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(b.pixel(2, 2), (Color{0, 0, 0, 1}));
  b.fillRect({4, 0}, {100, 100}, Color{1, 1, 1, 0.5f});  // half over black
  EXPECT_NEAR(b.pixel(7, 3).r, 0.5f, 0.01f);
  EXPECT_EQ(b.pixel(8, 0).a, 0.0f) << "outside the picture reads as transparent";
  Bitmap g(1, 11, Color{0, 0, 0, 1});
  // The end colours fall exactly on the first and last rows: row y has 1 - y / 10, so row 5 of 11
  // is the middle at 0.5.
  g.fillGradient({0, 0}, {1, 11}, Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
  EXPECT_NEAR(g.pixel(0, 0).r, 1.0f, 0.01f);
  EXPECT_NEAR(g.pixel(0, 5).r, 0.5f, 0.01f);
  EXPECT_NEAR(g.pixel(0, 10).r, 0.0f, 0.01f);
}

TEST(Bitmap, TextLandsBelowAndRightOfItsCornerAndThePngReadsBack) {
  GlyphAtlas atlas(RendererDesc{}.regularFont, RendererDesc{}.boldFont);
  Bitmap b(200, 60, Color{0, 0, 0, 1});
  const glm::vec2 size = b.drawText(atlas, "LEVEL 7", {20, 10}, 30.0f, Color{1, 1, 1, 1}, true);
  EXPECT_GT(size.x, 60.0f);
  int lit = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool on = b.pixel(x, y).r > 0.5f;
      lit += on;
      // One pixel of slack on each side lets edge smoothing spill over the corner and the returned
      // size.
      outside += on && (x < 19 || y < 9 || x > 20 + static_cast<int>(size.x) + 1 || y > 10 + static_cast<int>(size.y) + 1);
    }
  // Without this an empty picture would pass the next check.
  EXPECT_GT(lit, 100);
  EXPECT_EQ(outside, 0);

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qf-bitmap-test" / "text.png";
  // Nothing here makes the folder, so writePng has to create it; a failure stops the test before
  // the file is read.
  ASSERT_TRUE(b.writePng(file).ok());
  const Picture back = loadPng(file);
  ASSERT_EQ(back.width, 200);
  ASSERT_EQ(back.height, 60);
  // The reader counts rows from the bottom.
  for (int x : {25, 60, 100})
    for (int y = 0; y < 60; ++y) EXPECT_EQ(back.pixel(x, 59 - y).r, static_cast<int>(std::lround(b.pixel(x, y).r * 255.0f)));
  // Takes away the folder too, not only the picture.
  std::filesystem::remove_all(file.parent_path());
  EXPECT_FALSE(b.writePng("/proc/no-such-folder/x.png").ok()) << "a path that cannot be written fails, naming it";
}

}  // namespace
}  // namespace qf::test
