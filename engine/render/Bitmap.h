#pragma once
// Bitmap: an RGBA picture drawn on the CPU -- filled rectangles, gradients and text -- and written
// as a PNG. For pictures made without a GPU (tools' reports, test references); rows run from the
// top, pixel (0, 0) is the top-left corner, colours blend by their alpha over what is there.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "engine/core/Color.h"
#include "engine/core/Result.h"

namespace qf {

class GlyphAtlas;

class Bitmap {
 public:
  /// A `width` x `height` picture (each at least 1) filled with `background`.
  Bitmap(int width, int height, Color background);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  /// The colour at (x, y); outside the picture, transparent black.
  [[nodiscard]] Color pixel(int x, int y) const;
  /// RGBA bytes, rows from the top.
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return rgba_; }

  /// Blends `color` over the rectangle from `min` (inclusive) to `min + size` (exclusive); the
  /// part outside the picture is left out.
  void fillRect(glm::ivec2 min, glm::ivec2 size, Color color);
  /// Fills the rectangle with a vertical gradient from `top` to `bottom`.
  void fillGradient(glm::ivec2 min, glm::ivec2 size, Color top, Color bottom);
  /// Draws `text` with its top-left corner at `topLeft`, an em size of `pixels`, laid out by
  /// `atlas`. Returns the size the text took.
  glm::vec2 drawText(GlyphAtlas& atlas, std::string_view text, glm::vec2 topLeft, float pixels, Color color,
                     bool bold = false);

  /// Writes the picture as a PNG, creating folders as needed; fails naming the path.
  [[nodiscard]] Status writePng(const std::filesystem::path& path) const;

 private:
  void blend(int x, int y, Color color, float coverage);

  int width_ = 1, height_ = 1;
  std::vector<std::uint8_t> rgba_;
};

/// Writes `width` x `height` RGBA bytes (rows from the top) as a PNG, creating folders as needed.
[[nodiscard]] Status writeRgbaPng(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba);

}  // namespace qf
