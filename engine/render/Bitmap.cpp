/*
 * Paints into a plain RGBA byte array and encodes it as a PNG. Rectangles, gradients and glyphs
 * all end in blend(), which drops pixels outside the picture and mixes the rest over what is
 * stored. Text takes its quads and coverage from the glyph atlas and is resampled pixel by pixel.
 * For output, the PNG is encoded into a string through a small SDL stream, and that string then
 * goes to disk in one write; failures come back as a Status.
 */
#include "engine/render/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "engine/core/WholeFile.h"
#include "engine/render/GlyphAtlas.h"

namespace qf {
namespace {

// The clamp comes before the cast, so 1.2 becomes 255 instead of wrapping; lround rounds halves up
// here, so 0.5 (127.5) becomes 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// The buffer is sized from the already clamped members, which works because width_ and height_ are
// declared before rgba_. A width of 0 gives a picture one pixel wide.
Bitmap::Bitmap(int width, int height, Color background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), rgba_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
  for (std::size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = toByte(background.r);
    rgba_[i + 1] = toByte(background.g);
    rgba_[i + 2] = toByte(background.b);
    rgba_[i + 3] = toByte(background.a);
  }
}

Color Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0.0f, 0.0f, 0.0f, 0.0f};
  // Rows lie one after another, four bytes a pixel: in a picture 10 wide, (3, 2) starts at byte (2
  // * 10 + 3) * 4 = 92.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return Color::fromBytes(rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]);
}

// Coverage scales the colour's alpha, so an edge pixel half covered by an opaque glyph mixes half
// and half.
void Bitmap::blend(int x, int y, Color color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(color.a * coverage, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  const float src[3] = {color.r, color.g, color.b};
  for (int k = 0; k < 3; ++k) {
    const float dst = static_cast<float>(rgba_[i + static_cast<std::size_t>(k)]) / 255.0f;
    rgba_[i + static_cast<std::size_t>(k)] = toByte(src[k] * a + dst * (1.0f - a));
  }
  // An opaque pixel stays opaque, since a + 1 * (1 - a) = 1.
  const float dstA = static_cast<float>(rgba_[i + 3]) / 255.0f;
  rgba_[i + 3] = toByte(a + dstA * (1.0f - a));
}

void Bitmap::fillRect(glm::ivec2 min, glm::ivec2 size, Color color) {
  // Clipping before the loops means hidden pixels cost nothing: x from -5 with a width of 10 runs
  // over 0..4. A negative size leaves the loops empty.
  const int x0 = std::max(min.x, 0), y0 = std::max(min.y, 0);
  const int x1 = std::min(min.x + size.x, width_), y1 = std::min(min.y + size.y, height_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) blend(x, y, color, 1.0f);
}

void Bitmap::fillGradient(glm::ivec2 min, glm::ivec2 size, Color top, Color bottom) {
  for (int row = 0; row < size.y; ++row) {
    // Five rows get 0, 0.25, 0.5, 0.75 and 1. A single row takes the top colour, avoiding a
    // division by zero.
    const float t = size.y > 1 ? static_cast<float>(row) / static_cast<float>(size.y - 1) : 0.0f;
    fillRect({min.x, min.y + row}, {size.x, 1}, lerp(top, bottom, t));
  }
}

glm::vec2 Bitmap::drawText(GlyphAtlas& atlas, std::string_view text, glm::vec2 topLeft, float pixels, Color color, bool bold) {
  const TextLayout layout = atlas.layout(text, pixels, bold, 0.0f);
  const std::vector<std::uint8_t>& coverage = atlas.pixels();
  const int side = atlas.size();
  // Reads the nearest atlas texel. The clamp matters at u = 1, which would otherwise index one
  // past the row.
  auto sample = [&](float u, float v) {
    const int x = std::clamp(static_cast<int>(u * static_cast<float>(side)), 0, side - 1);
    const int y = std::clamp(static_cast<int>(v * static_cast<float>(side)), 0, side - 1);
    return static_cast<float>(coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)]) / 255.0f;
  };
  for (const GlyphQuad& q : layout.quads) {
    // Layout y runs up from the block's top edge; picture rows run down.
    const int x0 = static_cast<int>(std::floor(topLeft.x + q.min.x)), x1 = static_cast<int>(std::ceil(topLeft.x + q.max.x));
    // Flips the quad: with topLeft.y = 100, a quad from -20 to -4 covers rows 104 to 119.
    const int y0 = static_cast<int>(std::floor(topLeft.y - q.max.y)), y1 = static_cast<int>(std::ceil(topLeft.y - q.min.y));
    const glm::vec2 extent = q.max - q.min;
    if (extent.x <= 0.0f || extent.y <= 0.0f) continue;
    for (int y = y0; y < y1; ++y) {
      // Sampled at the pixel's centre: for that quad, row 104 gives (100 - 104.5 + 20) / 16, about
      // 0.97, near its top.
      const float fy = (topLeft.y - (static_cast<float>(y) + 0.5f) - q.min.y) / extent.y;  // 0 at the quad's bottom
      for (int x = x0; x < x1; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f - topLeft.x - q.min.x) / extent.x;
        // floor and ceil round the area outwards, so border pixels can have centres outside the
        // quad.
        if (fx < 0.0f || fx > 1.0f || fy < 0.0f || fy > 1.0f) continue;
        const float u = q.uvMin.x + (q.uvMax.x - q.uvMin.x) * fx;
        const float v = q.uvMin.y + (q.uvMax.y - q.uvMin.y) * fy;
        blend(x, y, color, sample(u, v));
      }
    }
  }
  return layout.size;
}

Status Bitmap::writePng(const std::filesystem::path& path) const { return writeRgbaPng(path, width_, height_, rgba_.data()); }

namespace {

// An SDL stream that appends what is written to it to a string: the PNG is encoded in memory
// and then written whole, so that a failed write is seen (SDL's file streams drop the error of
// the last flush when they close).
SDL_RWops* appendingStream(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  // Only a pointer is kept, so the string must outlive the stream.
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* ctx) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
    // Only "where am I": the stream is written front to back.
    if (offset != 0 || whence == RW_SEEK_SET) return SDL_SetError("the PNG stream cannot seek");
    // Data is only appended, so the position is the length, for RW_SEEK_CUR and RW_SEEK_END alike.
    return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops* /*ctx*/, void* /*ptr*/, std::size_t /*size*/, std::size_t /*num*/) -> std::size_t { return 0; };
  rw->write = [](SDL_RWops* ctx, const void* ptr, std::size_t size, std::size_t num) -> std::size_t {
    // SDL counts in objects of `size` bytes, hence the product here and `num` as the result.
    static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(ptr), size * num);
    return num;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  return rw;
}

}  // namespace

Status writeRgbaPng(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba) {
  // SDL only reads the bytes for the PNG; the surface does not own them.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return Error{fmt::format("{}: {}", path.string(), SDL_GetError())};
  std::string png;
  SDL_RWops* stream = appendingStream(png);
  // The last argument makes SDL_image close the stream, which frees it through the close callback;
  // `png` keeps the bytes.
  const int rc = stream ? IMG_SavePNG_RW(s, stream, 1) : -1;
  SDL_FreeSurface(s);
  if (rc != 0) return Error{fmt::format("{}: cannot make the PNG: {}", path.string(), IMG_GetError())};
  return writeWholeFile(path, png);
}

}  // namespace qf
