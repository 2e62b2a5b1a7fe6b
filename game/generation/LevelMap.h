#pragma once
// LevelMap: the level designer's view of a built level, read off the real generator and the
// tiles it laid (never recomputed): what `quillfen --map LEVEL` prints and draws, and what the
// breakable walls are placed by.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"

class PlaqueGenerator;

struct LevelMap {
  /// The level number the map was built for.
  int level = 0;
  /// Index of the sky colour drawn (0..19).
  int skyIndex = -1;
  /// ColorWallType names of the painter's start colour and of the colour wall.
  std::string startColor;
  std::string wallColor;
  /// Name of the colour-wall template placed ("" when none was).
  std::string wallTemplate;
  /// idH of the tiles carrying a diamond, a grow gate, a shrink gate, and of the malus tiles,
  /// ascending.
  std::vector<int> diamonds, grow, shrink, pink;
  /// One letter a tile, rows[r][c] for row r (0 nearest the start) and column c: D diamond,
  /// G grow gate, S shrink gate, P malus, o plain tile, b plain bonus tile.
  std::vector<std::string> rows;
  /// The world z of each row (none for a row without tiles).
  std::vector<std::optional<float>> rowZ;
  /// The colour each gate is tinted with, by idH.
  std::map<int, qf::Color> gateColors;
  /// The sky colour, and the paint at the start and after the colour wall.
  qf::Color sky{}, startPaint{}, wallPaint{};
  /// Where the colour wall and the finish line stand (world z).
  std::optional<float> wallZ;
  float finishZ = 0.0f;
  /// The level's columns.
  int columns = 9;
  /// Rows the designer's breakable walls stand on, ascending (filled by whoever placed them;
  /// empty when none stand).
  std::vector<int> breakableWalls;

  /// True when row r carries no diamond and no gate.
  [[nodiscard]] bool rowIsFree(int r) const;

  /// Reads the map of a generator that has built its level (empty lists before that).
  static LevelMap of(const PlaqueGenerator& generator, int level);
  /// One JSON object: level, skyIndex, startColor, wallColor, wallTemplate, diamonds, grow,
  /// shrink, pink, breakableWalls.
  [[nodiscard]] std::string toJson() const;
  /// The grid, one line a row, the last row first so that row 0 is at the bottom.
  [[nodiscard]] std::string toText() const;
};
