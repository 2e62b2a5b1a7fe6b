// The drawn textures, and how textured sprites are batched.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/TestWorld.h"

namespace qf::test {
namespace {

TEST(TextureLibrary, DrawnTexturesHaveTheirShapes) {
  struct Case {
    const char* name;
    int centre, corner, edgeMiddle;  // alpha at the centre, a corner, the middle of the left edge
  };
  const Case cases[] = {
      {"softDisc", 230, 0, 0},
      {"roundedSquare", 255, 0, 255},
      {"sparkle", 230, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TexturePtr t = TextureLibrary::global().find(c.name);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rgba.size(), static_cast<std::size_t>(t->width * t->height * 4));
    EXPECT_GE(t->alphaAt(t->width / 2, t->height / 2), c.centre);
    EXPECT_EQ(t->alphaAt(0, 0), c.corner);
    EXPECT_NEAR(t->alphaAt(0, t->height / 2), c.edgeMiddle, 1);
  }
  EXPECT_FLOAT_EQ(TextureLibrary::global().find("roundedSquare")->sliceFraction, 0.25f);
  // Stripes: clear along the diagonals through the corners and the centre, opaque half-way
  // between two of them, and the same one period further along.
  const TexturePtr stripes = TextureLibrary::global().find("stripes");
  ASSERT_NE(stripes, nullptr);
  EXPECT_EQ(stripes->alphaAt(31, 32), 0);
  EXPECT_EQ(stripes->alphaAt(0, 0), 0);
  EXPECT_EQ(stripes->alphaAt(36, 36), 255);
  EXPECT_EQ(stripes->alphaAt(44, 44), 255);
  EXPECT_EQ(stripes->alphaAt(36, 44), 0);
  EXPECT_EQ(TextureLibrary::global().find("brick"), nullptr);
  // The soft disc falls off smoothly: half way out it is about half.
  const TexturePtr disc = TextureLibrary::global().find("softDisc");
  EXPECT_NEAR(disc->alphaAt(disc->width * 3 / 4, disc->height / 2), 128, 20);
}

TEST(TexturedSprites, BatchByTextureAndSliceAndAlwaysBlend) {
  registerRenderTypes();
  TestWorld world;
  Renderer& renderer = world.engine.addModule<Renderer>(makeNullRenderBackend(), RendererDesc{.present = false});
  const TexturePtr disc = TextureLibrary::global().find("softDisc");
  const TexturePtr square = TextureLibrary::global().find("roundedSquare");
  world.load([&](Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0.0f, 0.0f, -10.0f});
    cam.addComponent<Camera>();
    auto sprite = [&](float x, float z, const TexturePtr& t, float slice) {
      GameObject& o = s.createObject("Sprite");
      o.transform().setPosition({x, 0.0f, z});
      auto& r = o.addComponent<SpriteRenderer>();
      r.texture = t;
      r.sliceBorder = slice;
      r.color = Color{1, 1, 1, 1};  // opaque colour, soft texture: still blended
    };
    for (int i = 0; i < 300; ++i) sprite(static_cast<float>(i % 10) - 5.0f, 20.0f, disc, 0.0f);  // far, one depth
    for (int i = 0; i < 5; ++i) sprite(static_cast<float>(i) - 2.0f, 10.0f, square, 0.3f);
    for (int i = 0; i < 5; ++i) sprite(static_cast<float>(i) - 2.0f, 5.0f, square, 0.6f);
  });
  world.step();
  const DrawList& l = renderer.drawList();
  ASSERT_EQ(l.commands.size(), 3u) << "far to near: the discs, then each slice border";
  EXPECT_EQ(l.commands[0].texture, disc);
  EXPECT_EQ(l.commands[0].count, 300u);
  EXPECT_EQ(l.commands[1].texture, square);
  EXPECT_FLOAT_EQ(l.commands[1].sliceBorder, 0.3f);
  EXPECT_FLOAT_EQ(l.commands[2].sliceBorder, 0.6f);
  for (const DrawCommand& c : l.commands) EXPECT_TRUE(c.blended);
}

}  // namespace
}  // namespace qf::test
