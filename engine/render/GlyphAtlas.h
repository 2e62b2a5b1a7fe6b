#pragma once
// GlyphAtlas: glyphs of the game's fonts (DejaVu Sans, regular and bold) rendered by SDL_ttf
// into one coverage bitmap on first use, and text laid out as quads that sample it. Used by the
// renderer for overlay text and labels in the scene; a GPU backend copies the bitmap into its
// texture when it changed (dirty()). No GL here: text lays out the same headless.
//
// Glyphs are rendered at a few fixed pixel sizes and scaled to the size asked for (the nearest
// size at or above it), so any size stays crisp enough without a texture per size. When the
// texture is full it is emptied at the start of the next frame and refilled with what is drawn.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

struct _TTF_Font;

namespace qf {

/// One glyph to draw: a rectangle in layout units (pixels at the requested size, y up) and the
/// part of the atlas texture it shows.
struct GlyphQuad {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

/// Laid-out text. The block's top edge is y = 0 (lines go down, y negative); each line's x is
/// placed by the alignment: starting at x = 0 (left), centred on it, or ending at it (right).
struct TextLayout {
  std::vector<GlyphQuad> quads;
  /// Width of the widest line and height of all lines, in pixels at the requested size.
  glm::vec2 size{0.0f};
};

class GlyphAtlas {
 public:
  /// Opens the fonts; a font that cannot be opened is reported once and its text is not drawn.
  GlyphAtlas(const std::string& regularFont, const std::string& boldFont);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  /// Lays out UTF-8 text at an em size of `pixels`; `alignX` is 0 (left), 0.5 (centre) or 1
  /// (right). Adds any missing glyphs to the atlas.
  [[nodiscard]] TextLayout layout(std::string_view text, float pixels, bool bold, float alignX);
  /// Empties a full atlas (call between frames).
  void beginFrame();
  /// The bitmap: size() x size() bytes of coverage, rows from the top.
  [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  [[nodiscard]] int size() const { return atlasSize_; }
  /// The part of the bitmap changed since the last takeDirty(), as [min, max) pixel corners;
  /// empty (min == max) when nothing changed.
  struct Region {
    glm::ivec2 min{0};
    glm::ivec2 max{0};
    [[nodiscard]] bool empty() const { return min.x >= max.x || min.y >= max.y; }
  };
  /// Hands the changed region to the caller (a backend uploading it) and starts a new one.
  Region takeDirty();

 private:
  struct Glyph {
    glm::vec2 offset{0.0f};  // of the bitmap's top-left corner from the pen, pixels (y down)
    glm::vec2 size{0.0f};    // bitmap size, pixels
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
    bool drawable = false;
  };
  struct Face {
    _TTF_Font* font = nullptr;
    int pixels = 0;
    int ascent = 0;
    int lineSkip = 0;
  };
  Face* face(bool bold, int bucket);
  const Glyph& glyph(Face& f, bool bold, int bucket, std::uint32_t codepoint);
  bool place(int w, int h, int& x, int& y);
  void reset();

  std::string paths_[2];
  bool reported_[2] = {false, false};
  std::unordered_map<int, Face> faces_;               // key: bucket * 2 + bold
  std::unordered_map<std::uint64_t, Glyph> glyphs_;   // key: (bucket * 2 + bold) << 32 | codepoint
  void markDirty(int x, int y, int w, int h);

  int atlasSize_ = 2048;
  std::vector<std::uint8_t> pixels_;
  Region dirty_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  bool full_ = false;
  bool reportedFull_ = false;
  bool ttfStarted_ = false;
};

}  // namespace qf
