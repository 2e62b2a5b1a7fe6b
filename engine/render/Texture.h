#pragma once
// Texture: an RGBA picture that sprites are drawn with, and the library of the named ones.
//
// The library's textures are drawn by code when it is first used -- no image files: "softDisc"
// (white, alpha falling smoothly to 0 at the rim: shadows, glows, splashes), "roundedSquare"
// (white with rounded corners and a 1-pixel soft edge, made for nine-slicing: panels, tiles) and
// "sparkle" (a four-pointed star). Textures are shared and never change after they are made, so
// a backend may copy each one to the GPU once.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Schema.h"

namespace qf {

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  /// RGBA bytes, rows from the top.
  std::vector<std::uint8_t> rgba;
  /// For nine-slicing: the part of the texture, from each side, that keeps its size (0: the
  /// texture is only stretched).
  float sliceFraction = 0.0f;
  /// The alpha at (x, y), 0..255 (outside: 0).
  [[nodiscard]] int alphaAt(int x, int y) const;
};

using TexturePtr = std::shared_ptr<const Texture>;

class TextureLibrary {
 public:
  /// The process's library, with the drawn textures.
  static TextureLibrary& global();
  /// The texture named `name`, or null.
  [[nodiscard]] TexturePtr find(std::string_view name) const;
  void add(TexturePtr texture);
  [[nodiscard]] std::vector<std::string> names() const;

  /// The drawn textures (`size` pixels square).
  [[nodiscard]] static Texture makeSoftDisc(int size = 64);
  [[nodiscard]] static Texture makeRoundedSquare(int size = 64, int radius = 16);
  [[nodiscard]] static Texture makeSparkle(int size = 64);
  /// Diagonal bands (a warning pattern): `stripes` opaque bands across the diagonal.
  [[nodiscard]] static Texture makeStripes(int size = 64, int stripes = 4);

 private:
  TextureLibrary();
  std::map<std::string, TexturePtr, std::less<>> byName_;
};

}  // namespace qf

/// Scene files name textures "texture:<name>" (looked up in the TextureLibrary).
template <>
struct qf::ResourceTraits<qf::TexturePtr> {
  static constexpr std::string_view kind = "texture";
};
