#pragma once
// LevelPicture: a built level drawn from above for the level designer (`--map N --png FILE`).
//
// One block a tile, row 0 at the bottom: plain tiles light, bonus ground dark, malus tiles pink,
// diamonds as a pink gem on their tile, gates in the colour the generator tinted them with a "+"
// (grow) or "-" (shrink) cut into them. Bands across the track mark the colour wall (in the paint
// colour it gives) and the chequered finish line; a legend beside the track gives the level
// number, the sky and both paint colours, and what each mark means. It is drawn from the
// LevelMap, which is read off the tiles the real generator laid.

#include <glm/ext/vector_int2.hpp>

#include "engine/render/Bitmap.h"

struct LevelMap;

namespace qf {
class GlyphAtlas;
}

/// Top-left pixel of the block of the tile at (row, column) in the picture of a track of
/// `rowCount` rows; blocks are 8 pixels square.
[[nodiscard]] glm::ivec2 levelPictureBlock(int row, int column, int rowCount);

/// The picture of a built level's map.
[[nodiscard]] qf::Bitmap drawLevelPicture(const LevelMap& map, qf::GlyphAtlas& atlas);
