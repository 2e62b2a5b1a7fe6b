/*
 * Turns text into textured quads: each glyph is rendered once per style and size bucket, cropped
 * to its ink and packed into one square coverage bitmap. layout() picks a bucket and its face,
 * walks the code points, fetches each glyph from the cache or renders it, and scales the result to
 * the requested size. Quads hold atlas coordinates, so the bitmap may only be emptied between
 * frames: running out of room just sets full_, and beginFrame() does the reset. Every write to the
 * bitmap widens one dirty rectangle, which takeDirty() hands over and clears.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

namespace qf {
namespace {

constexpr int kBuckets[] = {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 128};

// Rounds up so that glyphs are normally shrunk, not enlarged: 18 gives 20. Above the largest
// bucket it falls back to 128, so size 200 is stretched by 200 / 128 = 1.5625.
int bucketFor(float pixels) {
  for (int b : kBuckets)
    if (static_cast<float>(b) >= pixels) return b;
  return kBuckets[std::size(kBuckets) - 1];
}

// Next code point of UTF-8 text; malformed bytes read as U+FFFD.
std::uint32_t nextCodepoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation bytes.
  // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it and a truncated sequence
    // cannot swallow the character after it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

GlyphAtlas::GlyphAtlas(const std::string& regularFont, const std::string& boldFont) : paths_{regularFont, boldFont} {
  ttfStarted_ = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ttfStarted_) spdlog::error("text: cannot start SDL_ttf: {}", TTF_GetError());
  reset();
}

GlyphAtlas::~GlyphAtlas() {
  for (auto& [key, f] : faces_)
    if (f.font) TTF_CloseFont(f.font);
}

// Also used by the constructor to allocate the bitmap. The whole area becomes dirty so that a
// texture copy loses the old glyphs too, and the glyph cache must go because its coordinates point
// at erased pixels. Open faces are kept.
void GlyphAtlas::reset() {
  pixels_.assign(static_cast<std::size_t>(atlasSize_) * static_cast<std::size_t>(atlasSize_), 0);
  dirty_ = {{0, 0}, {atlasSize_, atlasSize_}};
  glyphs_.clear();
  shelfX_ = 1;
  shelfY_ = 1;
  shelfH_ = 0;
  full_ = false;
}

// Grows the region to the bounding box of old and new, so it may cover unchanged pixels between
// two glyphs.
void GlyphAtlas::markDirty(int x, int y, int w, int h) {
  if (dirty_.empty()) {
    dirty_ = {{x, y}, {x + w, y + h}};
    return;
  }
  dirty_.min = glm::min(dirty_.min, glm::ivec2(x, y));
  dirty_.max = glm::max(dirty_.max, glm::ivec2(x + w, y + h));
}

GlyphAtlas::Region GlyphAtlas::takeDirty() {
  const Region out = dirty_;
  dirty_ = {};
  return out;
}

void GlyphAtlas::beginFrame() {
  if (full_) reset();
}

GlyphAtlas::Face* GlyphAtlas::face(bool bold, int bucket) {
  const int key = bucket * 2 + (bold ? 1 : 0);
  auto it = faces_.find(key);
  // A face that failed to open stays in the map with a null font, so the file is not tried again
  // for this bucket.
  if (it != faces_.end()) return it->second.font ? &it->second : nullptr;
  Face f;
  f.pixels = bucket;
  if (ttfStarted_) f.font = TTF_OpenFont(paths_[bold ? 1 : 0].c_str(), bucket);
  if (!f.font) {
    // Tracked per style, not per bucket, so a missing font used at many sizes logs one error.
    if (!reported_[bold ? 1 : 0])
      spdlog::error("text: cannot open the font {}: {} (its text is not drawn)", paths_[bold ? 1 : 0], TTF_GetError());
    reported_[bold ? 1 : 0] = true;
  } else {
    TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
    f.ascent = TTF_FontAscent(f.font);
    f.lineSkip = TTF_FontLineSkip(f.font);
  }
  Face& stored = faces_.emplace(key, f).first->second;
  return stored.font ? &stored : nullptr;
}

// Shelf packing: glyphs go left to right on a shelf as high as its tallest glyph, and a new shelf
// opens below when the row runs out. One empty pixel is kept around each glyph so that filtered
// sampling does not pick up a neighbour. With a width of 2048, a 10 pixel glyph at x = 2040 needs
// 2051, so it moves to the next shelf.
bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  if (w + 2 > atlasSize_ || h + 2 > atlasSize_) return false;
  if (shelfX_ + w + 1 > atlasSize_) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > atlasSize_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(Face& f, bool bold, int bucket, std::uint32_t cp) {
  const std::uint64_t key = (static_cast<std::uint64_t>(bucket * 2 + (bold ? 1 : 0)) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f.font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = static_cast<float>(advance);
  // Spaces and control characters carry only an advance. Once the atlas is full, further new
  // glyphs are cached without ink as well; reset() clears those entries, so they are rendered
  // afterwards.
  SDL_Surface* rendered = (cp > 32 && !full_) ? TTF_RenderGlyph32_Blended(f.font, cp, SDL_Color{255, 255, 255, 255}) : nullptr;
  if (rendered) {
    // A fixed 32-bit format puts alpha in the top byte, which alphaAt relies on; the text is drawn
    // white, so alpha alone is the coverage.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (s) {
      // Crop the cell to the glyph's ink so the atlas holds no empty rows.
      SDL_LockSurface(s);
      // The box starts inverted, so a cell without any ink leaves x1 at -1 and skips placement.
      int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
      auto alphaAt = [&](int x, int y) {
        return static_cast<std::uint8_t>(reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x] >> 24);
      };
      for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
          if (alphaAt(x, y) > 0) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      if (x1 >= x0) {
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        int ax = 0, ay = 0;
        if (place(w, h, ax, ay)) {
          std::vector<std::uint8_t> ink(static_cast<std::size_t>(w * h));
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ink[static_cast<std::size_t>(y * w + x)] = alphaAt(x0 + x, y0 + y);
          for (int y = 0; y < h; ++y)
            std::copy_n(ink.data() + static_cast<std::size_t>(y * w), w,
                        pixels_.data() + static_cast<std::size_t>(ay + y) * static_cast<std::size_t>(atlasSize_) + static_cast<std::size_t>(ax));
          markDirty(ax, ay, w, h);
          // SDL_ttf draws a single glyph as a one-character text: the pen starts at the cell's
          // left edge, shifted right by a negative left bearing, and the cell's top is the ascent.
          g.offset = glm::vec2(static_cast<float>(x0 + std::min(0, minx)), static_cast<float>(y0));
          g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
          const float inv = 1.0f / static_cast<float>(atlasSize_);
          g.uvMin = glm::vec2(static_cast<float>(ax), static_cast<float>(ay)) * inv;
          g.uvMax = glm::vec2(static_cast<float>(ax + w), static_cast<float>(ay + h)) * inv;
          g.drawable = true;
        } else {
          full_ = true;
          if (!reportedFull_) spdlog::warn("text: the glyph atlas is full; it is emptied and refilled next frame");
          reportedFull_ = true;
          SDL_UnlockSurface(s);
          SDL_FreeSurface(s);
          static const Glyph blank{};
          return blank;  // not cached: drawn once the atlas has room again
        }
      }
      SDL_UnlockSurface(s);
      SDL_FreeSurface(s);
    }
  }
  // Glyphs without ink are cached too, which keeps their advance. References into an unordered_map
  // survive later insertions, so the caller's stays valid until the cache is cleared.
  return glyphs_.emplace(key, g).first->second;
}

TextLayout GlyphAtlas::layout(std::string_view text, float pixels, bool bold, float alignX) {
  TextLayout out;
  // Written as a negation so that a NaN size is rejected along with zero and negative ones.
  if (text.empty() || !(pixels > 0.0f)) return out;
  const int bucket = bucketFor(pixels);
  Face* f = face(bold, bucket);
  if (!f) return out;
  // Metrics are in bucket pixels and must be multiplied by this: size 18 uses bucket 20, hence
  // 0.9.
  const float scale = pixels / static_cast<float>(bucket);
  const float lineHeight = static_cast<float>(f->lineSkip) * scale;
  std::size_t i = 0, lineStart = 0;
  float pen = 0.0f, widest = 0.0f;
  int line = 0;
  std::uint32_t prev = 0;
  auto endLine = [&] {
    const float shift = -pen * alignX;
    for (std::size_t q = lineStart; q < out.quads.size(); ++q) {
      out.quads[q].min.x += shift;
      out.quads[q].max.x += shift;
    }
    widest = std::max(widest, pen);
    lineStart = out.quads.size();
    pen = 0.0f;
    // Prevents kerning between the last character of one line and the first of the next.
    prev = 0;
    ++line;
  };
  while (i < text.size()) {
    const std::uint32_t cp = nextCodepoint(text, i);
    if (cp == '\n') {
      endLine();
      continue;
    }
    if (prev != 0) pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f->font, prev, cp)) * scale;
    const Glyph& g = glyph(*f, bold, bucket, cp);
    if (g.drawable) {
      const float top = -static_cast<float>(line) * lineHeight - g.offset.y * scale;
      GlyphQuad q;
      q.min = glm::vec2(pen + g.offset.x * scale, top - g.size.y * scale);
      q.max = glm::vec2(pen + (g.offset.x + g.size.x) * scale, top);
      // Atlas rows grow downwards: the quad's bottom edge samples the glyph's last row.
      q.uvMin = glm::vec2(g.uvMin.x, g.uvMax.y);
      q.uvMax = glm::vec2(g.uvMax.x, g.uvMin.y);
      out.quads.push_back(q);
    }
    pen += g.advance * scale;
    prev = cp;
  }
  // Closes the last line, which has no newline of its own; text ending in a newline therefore
  // counts an extra empty line in the height.
  endLine();
  out.size = glm::vec2(widest, static_cast<float>(line) * lineHeight);
  return out;
}

}  // namespace qf
