#pragma once
// GlyphAtlas: glyphs of the game's fonts (DejaVu Sans, regular and bold) rendered by SDL_ttf
// into one GPU texture on first use, and text laid out as quads that sample it. Used by the
// renderer for overlay text and labels in the scene; needs the GL context current.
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
  /// The GL texture name (single channel: coverage in red).
  [[nodiscard]] unsigned texture() const { return texture_; }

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
  unsigned texture_ = 0;
  int atlasSize_ = 2048;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  bool full_ = false;
  bool reportedFull_ = false;
  bool ttfStarted_ = false;
};

}  // namespace qf
