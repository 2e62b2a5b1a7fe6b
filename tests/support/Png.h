#pragma once
// Reading back the PNGs the renderer writes, for tests that look at pixels.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace qf::test {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// An RGB picture; pixel() counts rows from the bottom, like the frame and the UI do.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  [[nodiscard]] Rgb pixel(int x, int y) const {
    EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << "pixel " << x << "," << y << " outside the image";
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

/// Reads a PNG; nothing (and the reason in `error`) when it cannot. For tools; tests use loadPng.
inline std::optional<Picture> readPng(const std::filesystem::path& path, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (!loaded) {
    error = path.string() + ": " + IMG_GetError();
    return std::nullopt;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    error = path.string() + ": " + SDL_GetError();
    return std::nullopt;
  }
  Picture img;
  img.width = s->w;
  img.height = s->h;
  img.rgb.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 3);
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, s->w * 3,
                img.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) * 3);
  SDL_FreeSurface(s);
  return img;
}

/// Loads a PNG (fails the test when it cannot; the image is then empty).
inline Picture loadPng(const std::filesystem::path& path) {
  std::string error;
  std::optional<Picture> img = readPng(path, error);
  EXPECT_TRUE(img) << error;
  return img ? std::move(*img) : Picture{};
}

}  // namespace qf::test
