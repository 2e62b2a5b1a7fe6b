#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qf {
namespace {

// A white texture whose alpha at each pixel centre is `alpha(x, y)` in 0..1, with x and y from
// -1 to 1 across the texture.
Texture drawAlpha(std::string name, int size, const std::function<float(float, float)>& alpha) {
  Texture t{.name = std::move(name), .width = size, .height = size, .rgba = std::vector<std::uint8_t>(static_cast<std::size_t>(size * size) * 4, 255)};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float a = std::clamp(alpha(u, v), 0.0f, 1.0f);
      t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  return t;
}

}  // namespace

int Texture::alphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3];
}

TextureLibrary& TextureLibrary::global() {
  static TextureLibrary library;
  return library;
}

TextureLibrary::TextureLibrary() {
  for (Texture t : {makeSoftDisc(), makeRoundedSquare(), makeSparkle(), makeStripes()}) add(std::make_shared<const Texture>(std::move(t)));
}

TexturePtr TextureLibrary::find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void TextureLibrary::add(TexturePtr texture) {
  if (texture && !texture->name.empty()) byName_[texture->name] = std::move(texture);
}

std::vector<std::string> TextureLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [name, t] : byName_) out.push_back(name);
  return out;
}

Texture TextureLibrary::makeSoftDisc(int size) {
  return drawAlpha("softDisc", size, [](float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    const float t = std::clamp(1.0f - r, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);  // smooth from the centre (1) to the rim (0)
  });
}

Texture TextureLibrary::makeRoundedSquare(int size, int radius) {
  const float half = static_cast<float>(size) * 0.5f, r = static_cast<float>(radius);
  Texture t = drawAlpha("roundedSquare", size, [=](float u, float v) {
    // Signed distance to the rounded square's edge, in pixels; a 1-pixel soft edge.
    const float qx = std::abs(u) * half - (half - r), qy = std::abs(v) * half - (half - r);
    const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    const float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
    return 0.5f - d;
  });
  t.sliceFraction = static_cast<float>(radius) / static_cast<float>(size);
  return t;
}

Texture TextureLibrary::makeSparkle(int size) {
  return drawAlpha("sparkle", size, [](float u, float v) {
    // Two thin crossed diamonds and a soft core.
    const float star = std::max(1.0f - (std::abs(u) * 6.0f + std::abs(v)), 1.0f - (std::abs(u) + std::abs(v) * 6.0f));
    const float core = 1.0f - std::sqrt(u * u + v * v) * 2.5f;
    return std::max(star, core);
  });
}

Texture TextureLibrary::makeStripes(int size, int stripes) {
  const float n = static_cast<float>(stripes), px = 2.0f / static_cast<float>(size);
  return drawAlpha("stripes", size, [=](float u, float v) {
    // Diagonal bands, half of each period opaque, with a one-pixel soft edge; the period divides
    // the texture's diagonal evenly, so the bands run on across tiled copies.
    const float phase = (u + v) * 0.5f * n;
    const float f = phase - std::floor(phase);           // 0..1 within a period
    const float edge = std::min(f, 1.0f - f) - 0.25f;    // > 0 inside the opaque half
    return 0.5f + edge / (px * n);
  });
}

}  // namespace qf
