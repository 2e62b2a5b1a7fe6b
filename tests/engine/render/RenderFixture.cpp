#include "RenderFixture.h"

#include <SDL_image.h>

namespace qf::test {

Rgb Image::pixel(int x, int y) const {
  EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << "pixel " << x << "," << y << " outside the image";
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image loadPng(const std::filesystem::path& path) {
  Image img;
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  EXPECT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
  if (!loaded) return img;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  img.width = s->w;
  img.height = s->h;
  img.rgb.resize(static_cast<std::size_t>(s->w * s->h * 3));
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, s->w * 3, img.rgb.data() + static_cast<std::size_t>(y * s->w * 3));
  SDL_FreeSurface(s);
  return img;
}

Image RenderFixture::shoot(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path path =
      std::filesystem::current_path() / "render-output" / (std::string(info->test_suite_name()) + "." + name + ".png");
  Status st = renderer->saveScreenshot(path);
  EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error());
  return loadPng(path);
}

}  // namespace qf::test
