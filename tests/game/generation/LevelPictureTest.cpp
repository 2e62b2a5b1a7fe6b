// The designer's picture of a level: every tile's block shows what the generator put on that
// tile, at its row and column (row 0 at the bottom), with the finish line between its rows.
#include <gtest/gtest.h>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/generation/LevelMap.h"
#include "game/generation/LevelPicture.h"
#include "game/generation/LevelWorld.h"
#include "game/track/Increaser.h"
#include "game/track/Plaque.h"
#include "support/CaseName.h"

namespace {

using qf::Color;
using qf::test::LevelWorld;

bool near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

class LevelPictureTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelPictureTest, EachBlockShowsItsTile) {
  LevelWorld world(GetParam());
  world.buildLevel();
  const PlaqueGenerator& generator = world.generator();
  qf::GlyphAtlas atlas(qf::RendererDesc{}.regularFont, qf::RendererDesc{}.boldFont);
  const qf::Bitmap picture = drawLevelPicture(LevelMap::of(generator, GetParam()), atlas);

  int rowCount = 0;
  for (const qf::GameObject& t : generator.plaqueContainer->children()) rowCount = std::max(rowCount, t.getComponent<Plaque>()->idH / 9 + 1);
  ASSERT_EQ(rowCount, 168);
  int malus = 0, gates = 0, bonus = 0;
  for (const qf::GameObject& t : generator.plaqueContainer->children()) {
    const Plaque& p = *t.getComponent<Plaque>();
    const glm::ivec2 block = levelPictureBlock(p.idH / 9, p.idH % 9, rowCount);
    const Color corner = picture.pixel(block.x, block.y);
    const qf::GameObject* gate = p.Increaser.get();
    SCOPED_TRACE("tile idH " + std::to_string(p.idH));
    if (p.diams && p.diams->activeSelf()) {
      EXPECT_TRUE(near(picture.pixel(block.x + 4, block.y + 3), Color::fromBytes(255, 57, 239)));
    } else if (gate && gate->activeSelf()) {
      ++gates;
      EXPECT_TRUE(near(corner, gate->getComponentInChildren<qf::MeshRenderer>()->sharedMaterial()->color));
      // Grow gates carry a "+", shrink gates a "-": only the plus crosses the block's top.
      const bool plus = near(picture.pixel(block.x + 4, block.y + 1), Color::fromBytes(255, 255, 255));
      EXPECT_EQ(plus, gate->getComponent<Increaser>()->isIncrease);
    } else if (p.isMalus) {
      ++malus;
      EXPECT_TRUE(near(corner, Color::fromBytes(255, 0, 118)));
    } else {
      bonus += p.hasBonusLook();
      EXPECT_TRUE(near(corner, p.hasBonusLook() ? Color::fromBytes(58, 58, 72) : Color::fromBytes(236, 236, 240)));
    }
  }
  EXPECT_GT(malus, 0);
  EXPECT_GT(gates, 0);
  EXPECT_EQ(bonus, 2 * 21 * 9);

  // The finish line: a dashed line in the gap below the block of row 125 (its z lies between
  // rows 124 and 125 in every level).
  const int between = levelPictureBlock(125, 0, rowCount).y + 8;
  int dark = 0, light = 0;
  for (int x = levelPictureBlock(0, 0, rowCount).x; x < levelPictureBlock(0, 8, rowCount).x + 8; ++x) {
    const Color c = picture.pixel(x, between);
    dark += near(c, Color::fromBytes(40, 40, 60));
    light += near(c, Color::fromBytes(255, 255, 255));
  }
  EXPECT_GT(dark, 20);
  EXPECT_GT(light, 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPictureTest, ::testing::Values(1, 2, 1000),
                         qf::test::CaseName{});

}  // namespace
