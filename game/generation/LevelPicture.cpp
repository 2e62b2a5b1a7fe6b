/*
 * Paints a LevelMap into a bitmap in layers: sky gradient, backing slab, tile blocks with row
 * labels, the wall and finish lines, and last the legend. Tile positions all come from
 * levelPictureBlock, and world z values are turned into pixels by interpolating between the rows'
 * recorded z, so the lines agree with the blocks. The legend reuses drawBlock and drawChequer,
 * which keeps its samples the same as the marks on the track.
 */
#include "game/generation/LevelPicture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/generation/LevelMap.h"

namespace {

using qf::Color;

// Picture layout, pixels.
constexpr int kBlock = 8;              // a tile's block
// Ten pixels from one block to the next; the two-pixel gap is where the wall and finish lines are
// drawn.
constexpr int kPitch = kBlock + 2;     // block and gap
constexpr int kMargin = 24;
constexpr int kRowLabels = 44;         // room left of the track for row numbers
constexpr int kLegendWidth = 390;
constexpr int kTrackX = kMargin + kRowLabels;  // the track's backing slab starts here
constexpr int kTrackTop = kMargin + 8;

const Color kInk = Color::fromBytes(40, 40, 60);
const Color kWhite = Color::fromBytes(255, 255, 255);
const Color kTile = Color::fromBytes(236, 236, 240);
const Color kBonusTile = Color::fromBytes(58, 58, 72);
const Color kMalus = Color::fromBytes(255, 0, 118);
const Color kDiamond = Color::fromBytes(255, 57, 239);
const Color kSlab = Color::fromBytes(30, 30, 44, 150);

enum class Mark { Tile, Bonus, Malus, Diamond, Grow, Shrink };

struct Cell {
  Mark mark = Mark::Tile;
  // Fully transparent until a gate's tint is copied in; only the Grow and Shrink marks read it.
  Color gate{0.0f, 0.0f, 0.0f, 0.0f};
};

Color lighter(Color c, float t) { return qf::lerp(c, kWhite, t); }

// A block at the picture position `at` (its top-left corner).
void drawBlock(qf::Bitmap& img, glm::ivec2 at, const Cell& cell) {
  switch (cell.mark) {
    case Mark::Tile: img.fillRect(at, {kBlock, kBlock}, kTile); break;
    case Mark::Bonus: img.fillRect(at, {kBlock, kBlock}, kBonusTile); break;
    case Mark::Malus: img.fillRect(at, {kBlock, kBlock}, kMalus); break;
    case Mark::Diamond:
      img.fillRect(at, {kBlock, kBlock}, kTile);
      // A small gem: rows of 2, 4, 6, 4, 2 pixels.
      for (int r = 0; r < 6; ++r) {
        // half runs 1, 2, 3, 3, 2, 1 over the six rows, so the widths are 2, 4, 6, 6, 4, 2,
        // centred in the block.
        const int half = r < 3 ? r + 1 : 6 - r;
        img.fillRect({at.x + kBlock / 2 - half, at.y + 1 + r}, {2 * half, 1}, kDiamond);
      }
      break;
    case Mark::Grow:
    case Mark::Shrink:
      img.fillRect(at, {kBlock, kBlock}, cell.gate);
      // Both gate kinds get the horizontal bar, which alone reads as a minus; a grow gate adds the
      // vertical bar to make a plus.
      img.fillRect({at.x + 1, at.y + kBlock / 2 - 1}, {kBlock - 2, 2}, kWhite);
      if (cell.mark == Mark::Grow) img.fillRect({at.x + kBlock / 2 - 1, at.y + 1}, {2, kBlock - 2}, kWhite);
      break;
  }
}

// Squares at the right and bottom edges are clipped to the given size, so a size that is not a
// multiple of the square never spills over.
void drawChequer(qf::Bitmap& img, glm::ivec2 at, glm::ivec2 size, int square) {
  for (int y = 0; y < size.y; y += square)
    for (int x = 0; x < size.x; x += square)
      img.fillRect({at.x + x, at.y + y}, {std::min(square, size.x - x), std::min(square, size.y - y)},
                   ((x / square + y / square) % 2 == 0) ? kWhite : kInk);
}

// A drawing cursor that moves down the page: each call draws at y and then advances it, so the
// order of calls is the order on the picture. It holds references, so the bitmap and atlas must
// outlive it.
struct Legend {
  qf::Bitmap& img;
  qf::GlyphAtlas& atlas;
  int x;
  int y;

  void heading(const std::string& text, float size) {
    y += static_cast<int>(std::ceil(img.drawText(atlas, text, glm::vec2(x, y), size, kWhite, true).y)) + 6;
  }
  // A swatch drawn by `draw` in a 24 x 24 box, then its label.
  template <class Draw>
  void entry(const std::string& label, Draw draw) {
    // The 24-pixel box within a 32-pixel step leaves 8 pixels between entries; the mark starts 4
    // pixels inside the box.
    img.fillRect({x, y}, {24, 24}, kSlab);
    draw(glm::ivec2(x + 4, y + 4));
    img.drawText(atlas, label, glm::vec2(x + 34, y + 1), 19.0f, kWhite);
    y += 32;
  }
  void swatch(const std::string& label, Color c) {
    entry(label, [&](glm::ivec2 at) { img.fillRect(at, {16, 16}, c); });
  }
  void gap(int pixels) { y += pixels; }
};

}  // namespace

glm::ivec2 levelPictureBlock(int row, int column, int rowCount) {
  // Counts rows from the top because pixel y grows downward. In a track of 168 rows, row 0, column
  // 0 lands at x = 69 and y = 33 + 167 * 10 = 1703, while row 167 is at y = 33.
  return {kTrackX + 1 + column * kPitch, kTrackTop + 1 + (rowCount - 1 - row) * kPitch};
}

qf::Bitmap drawLevelPicture(const LevelMap& map, qf::GlyphAtlas& atlas) {
  const int columns = map.columns;
  // Each tile's mark, from the map's letters; gates in their tint.
  std::vector<std::vector<Cell>> rows(map.rows.size(), std::vector<Cell>(static_cast<std::size_t>(columns)));
  // Bounded by both the text's length and the column count, so a row string of another length
  // cannot index past the cells.
  for (std::size_t r = 0; r < map.rows.size(); ++r)
    for (std::size_t c = 0; c < map.rows[r].size() && c < rows[r].size(); ++c) {
      Cell& cell = rows[r][c];
      switch (map.rows[r][c]) {
        case 'D': cell.mark = Mark::Diamond; break;
        case 'G': cell.mark = Mark::Grow; break;
        case 'S': cell.mark = Mark::Shrink; break;
        case 'P': cell.mark = Mark::Malus; break;
        case 'b': cell.mark = Mark::Bonus; break;
        // Both 'o' and the space of an empty cell keep the default plain tile.
        default: break;
      }
      // Must use the same row * columns + column numbering as LevelMap::of, because gateColors is
      // keyed by idH.
      const int idH = static_cast<int>(r) * columns + static_cast<int>(c);
      if (const auto it = map.gateColors.find(idH); it != map.gateColors.end()) cell.gate = it->second;
    }
  const std::vector<std::optional<float>>& rowZ = map.rowZ;
  const int rowCount = static_cast<int>(rows.size());
  const int trackX = kTrackX;
  const int trackWidth = columns * kPitch + 2;
  const int trackTop = kTrackTop;
  // At least one row is assumed, so an empty map still gets a slab and a legend.
  const int trackHeight = std::max(rowCount, 1) * kPitch + 2;
  const int width = trackX + trackWidth + kMargin + kLegendWidth;
  // The minimum height keeps room for the legend on short tracks: its eleven entries alone take
  // 352 pixels.
  const int height = std::max(trackTop + trackHeight + kMargin, 720);

  const Color skyColor = map.sky;
  qf::Bitmap img(width, height, skyColor);
  img.fillGradient({0, 0}, {width, height}, lighter(skyColor, 0.35f), skyColor);
  img.fillRect({trackX - 4, trackTop - 4}, {trackWidth + 8, trackHeight + 8}, kSlab);

  // Row r sits at picture row y(r): row 0 at the bottom. World z maps between the rows' z.
  auto rowTop = [&](int r) { return levelPictureBlock(r, 0, rowCount).y; };
  // Finds the last row at or before z and the first row at or after it, then interpolates between
  // their tops. Rows without a z are skipped, and a z outside the known rows gives no value, so no
  // line is drawn. If z falls exactly on a row, both are that row and t is 0. The half block added
  // at the end moves from the block's top to its middle.
  auto zToY = [&](float z) -> std::optional<int> {
    std::optional<std::size_t> below, above;
    for (std::size_t r = 0; r < rowZ.size(); ++r) {
      if (!rowZ[r]) continue;
      if (*rowZ[r] <= z) below = r;
      if (*rowZ[r] >= z && !above) above = r;
    }
    if (!below || !above) return std::nullopt;
    const float z0 = *rowZ[*below], z1 = *rowZ[*above];
    const float t = z1 > z0 ? (z - z0) / (z1 - z0) : 0.0f;
    const float y0 = static_cast<float>(rowTop(static_cast<int>(*below))), y1 = static_cast<float>(rowTop(static_cast<int>(*above)));
    return static_cast<int>(std::lround(y0 + (y1 - y0) * t)) + kBlock / 2;
  };
  // The top row of the gap between blocks nearest to picture row y.
  auto nearestGap = [&](int y) {
    // Halfway between rows 59 and 60 of 168, zToY gives 1108 + 4 = 1112. The first gap is at 41,
    // so k = 1070 / 10 = 107 and the result is 1111, just below row 60's block, which ends at
    // 1110, and above row 59's, which starts at 1113.
    const int firstGap = trackTop + 1 + kBlock;
    const int k = static_cast<int>(std::lround(static_cast<float>(y - firstGap - 1) / static_cast<float>(kPitch)));
    return firstGap + k * kPitch;
  };

  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < columns; ++c)
      drawBlock(img, levelPictureBlock(r, c, rowCount), rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    // The generator adds rows in groups of 21, so each label marks the first row of a group.
    if (r % 21 == 0) {
      img.fillRect({trackX - 10, rowTop(r) + kBlock - 1}, {6, 2}, kWhite);
      const std::string label = std::to_string(r);
      img.drawText(atlas, label, glm::vec2(kMargin, rowTop(r) - 4), 15.0f, kInk, true);
    }
  }

  // The wall and the finish line cross the track between two rows: a line in the gap, so that
  // no tile is hidden, and a wide tab on either side of the track.
  const int tab = 12;
  // Alpha 0 is taken as no paint, and white stands in so that the line, tabs and swatch remain
  // visible.
  const Color wallPaint = map.wallPaint.a > 0.0f ? map.wallPaint : kWhite;
  if (map.wallZ)
    if (const auto y = zToY(*map.wallZ)) {
      const int gapY = nearestGap(*y);
      img.fillRect({trackX, gapY}, {trackWidth, 2}, wallPaint);
      img.fillRect({trackX - 4 - tab, gapY - 3}, {tab, 8}, wallPaint);
      img.fillRect({trackX + trackWidth + 4, gapY - 3}, {tab, 8}, wallPaint);
    }
  if (const auto y = zToY(map.finishZ)) {
    const int gapY = nearestGap(*y);
    // Dashes of four pixels alternate in colour, and the last one is clipped to the track's width.
    for (int x = 0; x < trackWidth; x += 4) img.fillRect({trackX + x, gapY}, {std::min(4, trackWidth - x), 2}, (x / 4) % 2 ? kInk : kWhite);
    drawChequer(img, {trackX - 4 - tab, gapY - 3}, {tab, 8}, 4);
    drawChequer(img, {trackX + trackWidth + 4, gapY - 3}, {tab, 8}, 4);
  }

  // Created after the track because its x depends on the track's width: 68 + 92 + 24 = 184 for
  // nine columns.
  Legend legend{img, atlas, trackX + trackWidth + kMargin, kMargin};
  legend.heading("LEVEL " + std::to_string(map.level), 40.0f);
  legend.heading(std::to_string(rowCount) + " rows of " + std::to_string(columns) + ", start at the bottom", 16.0f);
  legend.gap(10);
  legend.swatch("sky", skyColor);
  legend.swatch("paint at the start (" + map.startColor + ")", map.startPaint);
  legend.swatch("paint after the wall (" + map.wallColor + ")", wallPaint);
  legend.gap(14);
  legend.entry("tile", [&](glm::ivec2 at) { drawBlock(img, at, {Mark::Tile}); });
  legend.entry("pink tile (drains ink)", [&](glm::ivec2 at) { drawBlock(img, at, {Mark::Malus}); });
  legend.entry("diamond", [&](glm::ivec2 at) { drawBlock(img, at, {Mark::Diamond}); });
  legend.entry("grow gate, in the paint of its stretch", [&](glm::ivec2 at) { drawBlock(img, at, {Mark::Grow, map.startPaint}); });
  legend.entry("shrink gate, in the other paint", [&](glm::ivec2 at) { drawBlock(img, at, {Mark::Shrink, map.wallPaint}); });
  legend.entry("colour wall", [&](glm::ivec2 at) { img.fillRect({at.x - 2, at.y + 6}, {20, 4}, wallPaint); });
  legend.entry("finish line", [&](glm::ivec2 at) { drawChequer(img, {at.x - 2, at.y + 4}, {20, 8}, 4); });
  legend.entry("bonus ground", [&](glm::ivec2 at) { drawBlock(img, at, {Mark::Bonus}); });
  legend.gap(8);
  legend.heading("the bonus set-piece and its", 16.0f);
  legend.heading("multiplier gates lie past the top", 16.0f);
  return img;
}
