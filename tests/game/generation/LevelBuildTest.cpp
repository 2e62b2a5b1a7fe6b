// The level build through the real game scene and templates: tile layout and numbering, the gate
// tints either side of the colour wall, which mark wins on a tile, set-pieces, the bonus ground
// that keeps growing, and that every level number builds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/Tags.h"
#include "game/generation/LevelMap.h"
#include "game/generation/LevelWorld.h"
#include "game/track/ChangeColor.h"
#include "game/track/Increaser.h"
#include "game/track/PaintColor.h"
#include "game/track/Plaque.h"

namespace {

using qf::test::LevelWorld;

// Keyed by idH because id repeats between groups: tiles 1 and 189 both have id 21. A duplicate idH
// would overwrite the earlier entry, so the size of the map also shows whether the numbers are
// unique. The pointers are borrowed from the scene and last only as long as its world.
std::map<int, Plaque*> tilesByIdH(PlaqueGenerator& g) {
  std::map<int, Plaque*> out;
  for (qf::GameObject& t : g.plaqueContainer->children())
    if (auto* p = t.getComponent<Plaque>()) out[p->idH] = p;
  return out;
}

// The null check comes first because tiles create their diamond and gate only when needed, so an
// empty reference counts as inactive.
bool active(const qf::Ref<qf::GameObject>& o) { return o && o->activeSelf(); }

// Call this only for a tile that carries a gate: Increaser is dereferenced without a check.
qf::Color gateColor(const Plaque& p) { return p.Increaser->getComponent<qf::MeshRenderer>()->sharedMaterial()->color; }

// Eight groups of 21 rows by 9 columns make 8 * 21 * 9 = 1512 tiles, and nbY ends at 8 * 21 = 168
// rows.
TEST(LevelBuildTest, LaysEightGroupsOfTilesWithBothNumberings) {
  LevelWorld w(29);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  ASSERT_TRUE(g.plaqueContainer);
  EXPECT_EQ(g.plaqueContainer->tag(), Tags::PlaqueContainer);
  EXPECT_EQ(g.plaqueContainer->parent(), g.ParentLevel.get());
  EXPECT_EQ(g.plaqueContainer->childCount(), 1512u);
  EXPECT_EQ(g.nbY, 168);

  const auto tiles = tilesByIdH(g);
  ASSERT_EQ(tiles.size(), 1512u);
  struct Case {
    int idH;
    int id;
    glm::vec3 position;
  };
  // Tiles are 2.52 apart and centred on column 4: x = (column - 4) * 2.52 and z = row * 2.52. For
  // idH 188, column 8 gives 10.08 and row 20 gives 50.4. With a scale of 2.4, that leaves 0.12
  // between neighbours.
  const Case cases[] = {
      {0, 0, {-10.08f, 0.5f, 0.0f}},
      {188, 188, {10.08f, 0.5f, 50.4f}},  // column 8, row 20: 8 * 21 + 20
      {1, 21, {-7.56f, 0.5f, 0.0f}},      // column 1, row 0 of the first group
      {189, 21, {-10.08f, 0.5f, 52.92f}}, // column 0, row 21: the second group counts with nbY 42
      {4, 84, {0.0f, 0.5f, 0.0f}},        // the middle column sits on x = 0
      {1511, 8 * 168 + 167, {10.08f, 0.5f, 420.84f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idH);
    const Plaque& p = *tiles.at(c.idH);
    EXPECT_EQ(p.id, c.id);
    const glm::vec3 at = p.transform().position();
    EXPECT_NEAR(at.x, c.position.x, 1e-3f);
    EXPECT_NEAR(at.y, c.position.y, 1e-5f);
    EXPECT_NEAR(at.z, c.position.z, 1e-3f);
    EXPECT_EQ(p.transform().localScale(), glm::vec3(2.4f, 0.2f, 2.4f));
    // Six groups of 21 rows are normal track, so the bonus part starts at row 126, which is idH
    // 1134.
    EXPECT_EQ(p.gameObject().tag(), c.idH >= 126 * 9 ? Tags::PlaqueBonus : Tags::Plaque);
    EXPECT_EQ(p.hasBonusLook(), c.idH >= 126 * 9);
  }

  // One ground piece a group, 70 units apart.
  std::vector<float> grounds;
  for (qf::GameObject& o : g.ParentLevel->children())
    if (o.name() == "Ground") grounds.push_back(o.transform().position().z);
  ASSERT_EQ(grounds.size(), 8u);
  for (std::size_t k = 0; k < grounds.size(); ++k) EXPECT_FLOAT_EQ(grounds[k], 35.0f + 70.0f * static_cast<float>(k));
}

// Goes from the built tiles back to the placement lists, so it holds whatever the level drew.
TEST(LevelBuildTest, MarksBecomeDiamondsGatesAndMalusTilesOnlyOnNormalRows) {
  LevelWorld w(7);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  int diamonds = 0, gates = 0, malus = 0;
  for (const auto& [idH, p] : tilesByIdH(g)) {
    const bool d = active(p->diams), gate = active(p->Increaser);
    // Only the tiles given a diamond or a gate carry one at all: the others never make them.
    EXPECT_EQ(static_cast<bool>(p->diams), d) << idH;
    EXPECT_EQ(static_cast<bool>(p->Increaser), gate) << idH;
    EXPECT_EQ(static_cast<bool>(p->malusMark), p->isMalus) << idH;
    EXPECT_FALSE(p->spriteAnimation) << "no tile is painted yet, so none has its splash";
    diamonds += d;
    gates += gate;
    malus += p->isMalus;
    // Stamping starts at offset 117, so rows 0 to 12 stay empty, and bonus rows take no marks.
    // Leaving the loop here also keeps the lookups below inside the 1200-entry lists, since idH
    // runs up to 1511.
    if (idH >= 126 * 9 || idH < 117) {
      EXPECT_FALSE(d || gate || p->isMalus) << idH;
      continue;
    }
    EXPECT_EQ(d, g.listDiams[static_cast<std::size_t>(idH)] == 1) << idH;
    // Checked only from the gate to the list: a tile marked for both a diamond and a gate shows
    // the diamond, so a gate mark may have no gate.
    if (gate) {
      EXPECT_EQ(p->Increaser->getComponent<Increaser>()->isIncrease, g.listIncreaser[static_cast<std::size_t>(idH)] == 1);
    }
    if (p->isMalus) {
      EXPECT_TRUE(p->hasBonusLook()) << "pink tiles pass through the bonus look first";
      EXPECT_TRUE(p->renderer->enabled()) << "and draw their top sprite again";
    }
  }
  // Without these counts, a level with no marks at all would pass the loop above without testing
  // anything.
  EXPECT_GT(diamonds, 0);
  EXPECT_GT(gates, 0);
  EXPECT_GT(malus, 0);
}

// Placement lists are read when the tiles are laid, before the first frame: set them by hand
// between creation and the build.
class MarkedLevel : public ::testing::Test {
 protected:
  // Loading wakes the generator, the lists are then cleared so that only the marks set by the
  // callback remain, and the first step lays the tiles from them. Marks set after that step would
  // come too late for the tiles returned here.
  std::map<int, Plaque*> build(const std::function<void(PlaqueGenerator&)>& mark) {
    const qf::Status s = world.loadGameScene();
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(s.ok()) << s.error();
    PlaqueGenerator& g = world.generator();
    g.listDiams.assign(1200, 0);
    g.listIncreaser.assign(1200, 0);
    g.listPink.assign(1200, 0);
    mark(g);
    world.step();
    return tilesByIdH(g);
  }
  // GoogleTest makes a new fixture for each test, so no world is built twice. The level number
  // still decides the colours.
  LevelWorld world{12};
};

// The order is diamond, gate, malus. Indices 200 to 204 are neighbours in row 22 (22 * 9 + 2 =
// 200), well inside the normal rows, and 204 stays unmarked as the plain tile to compare with.
TEST_F(MarkedLevel, FirstMatchingMarkWins) {
  const auto tiles = build([](PlaqueGenerator& g) {
    g.listDiams[200] = 1;  // diamond over grow gate
    g.listIncreaser[200] = 1;
    g.listIncreaser[201] = 1;  // grow over malus
    g.listPink[201] = 1;
    g.listIncreaser[202] = 2;  // shrink over malus
    g.listPink[202] = 1;
    g.listPink[203] = 1;
  });
  const Plaque& diamond = *tiles.at(200);
  EXPECT_TRUE(active(diamond.diams));
  EXPECT_FALSE(active(diamond.Increaser));
  EXPECT_FALSE(diamond.isMalus);

  const Plaque& grow = *tiles.at(201);
  EXPECT_TRUE(active(grow.Increaser));
  EXPECT_TRUE(grow.Increaser->getComponent<Increaser>()->isIncrease);
  EXPECT_FALSE(grow.isMalus);

  const Plaque& shrink = *tiles.at(202);
  EXPECT_TRUE(active(shrink.Increaser));
  EXPECT_FALSE(shrink.Increaser->getComponent<Increaser>()->isIncrease);
  EXPECT_FALSE(shrink.isMalus);

  const Plaque& pink = *tiles.at(203);
  EXPECT_TRUE(pink.isMalus);
  EXPECT_FALSE(active(pink.diams) || active(pink.Increaser));
  EXPECT_EQ(pink.renderer->color, qf::Color::fromBytes(255, 0, 118));

  const Plaque& plain = *tiles.at(204);
  EXPECT_FALSE(plain.isMalus || active(plain.diams) || active(plain.Increaser));
  EXPECT_EQ(plain.renderer->color, qf::Color::fromBytes(205, 205, 205));
}

TEST_F(MarkedLevel, GrowGatesTakeTheSecondColourFromRow60) {
  const auto tiles = build([](PlaqueGenerator& g) {
    g.listIncreaser[539] = 1;
    g.listIncreaser[540] = 1;
  });
  const PlaqueGenerator& g = world.generator();
  // With equal colours the two checks below could not tell one side of the wall from the other.
  ASSERT_NE(g.firstColor, g.secondColor);
  EXPECT_EQ(gateColor(*tiles.at(539)), g.firstColor);
  EXPECT_EQ(gateColor(*tiles.at(540)), g.secondColor);
  // Each gate has a material of its own: the template's shared one is untouched.
  EXPECT_NE(tiles.at(539)->Increaser->getComponent<qf::MeshRenderer>()->sharedMaterial(),
            tiles.at(540)->Increaser->getComponent<qf::MeshRenderer>()->sharedMaterial());
}

// The same two tiles with mark 2: a shrink gate takes the colour that a grow gate does not have on
// that side of the wall.
TEST_F(MarkedLevel, ShrinkGatesTakeTheFirstColourFromRow60) {
  const auto tiles = build([](PlaqueGenerator& g) {
    g.listIncreaser[539] = 2;
    g.listIncreaser[540] = 2;
  });
  const PlaqueGenerator& g = world.generator();
  EXPECT_EQ(gateColor(*tiles.at(539)), g.secondColor);
  EXPECT_EQ(gateColor(*tiles.at(540)), g.firstColor);
}

TEST(LevelBuildTest, ColoursSetPiecesAndFinish) {
  LevelWorld w(29);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  GameManager& gm = *GameManager::instance;

  EXPECT_EQ(currentPaintColor(gm), g.firstColor);
  EXPECT_EQ(g.firstColor, gm.painterColorOf(g.startColorType()));
  EXPECT_EQ(g.secondColor, gm.painterColorOf(g.wallColorType()));
  // These two are fatal so that an index outside the list stops the test before it is used below.
  ASSERT_GE(g.skyIndex(), 0);
  ASSERT_LT(g.skyIndex(), 20);
  EXPECT_EQ(g.skyMat->color, g.listColorsSky[static_cast<std::size_t>(g.skyIndex())]);

  ASSERT_TRUE(g.changeColorWall());
  const qf::GameObject& wall = *g.changeColorWall();
  EXPECT_EQ(wall.transform().position(), glm::vec3(0.0f, 3.7f, 150.0f));
  EXPECT_EQ(wall.getComponent<ChangeColor>()->ColorWallType, g.wallColorType());
  EXPECT_TRUE(wall.getComponent<ChangeColor>()->isFirstWall);
  EXPECT_EQ(wall.getComponent<qf::MeshRenderer>()->sharedMaterialPtr(), gm.wallMaterialOf(g.wallColorType()));
  EXPECT_LT(g.lastChangeColor, 6);

  EXPECT_FLOAT_EQ(g.decalZ, 317.4f);
  const qf::GameObject* finish = w.scene().findWithTag(Tags::Arrive);
  ASSERT_TRUE(finish);
  // The finish lies between row 124 (z = 312.48) and row 125 (z = 315).
  EXPECT_NEAR(finish->transform().position().z, 314.0f, 1e-4f);
  EXPECT_NEAR(g.groundArrivePosition.z, 314.0f, 1e-4f);

  const qf::GameObject* bonus = nullptr;
  for (qf::GameObject& o : g.ParentLevel->children())
    if (o.name() == "Bonus") bonus = &o;
  ASSERT_TRUE(bonus);
  EXPECT_NEAR(bonus->transform().position().z, 1016.0f, 1e-3f);
  EXPECT_NEAR(bonus->transform().position().y, 0.4f, 1e-5f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::fabs(glm::dot(bonus->transform().rotation(), glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)))), 1.0f, 1e-5f);
}

// Every level number builds, and the wall never takes the start colour.
TEST(LevelBuildTest, EveryLevelNumberBuildsWithADifferentWallColour) {
  for (int level : {0, 1, -1, 2, 3, 4, 5, 6, 250, -1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(level);
    LevelWorld w(level);
    w.buildLevel();
    PlaqueGenerator& g = w.generator();
    // Shows that the number saved in the settings store reached the game, extremes included;
    // otherwise the loop might build one level again and again.
    EXPECT_EQ(GameManager::currentLevelIndex, level);
    EXPECT_EQ(g.plaqueContainer->childCount(), 1512u);
    EXPECT_NE(g.wallColorType(), g.startColorType());
    EXPECT_NE(g.secondColor, g.firstColor);
    // Two calls in a row must agree; a pick that carried on the shared random sequence could give
    // two answers.
    EXPECT_EQ(ChangeColor::pickColorIndex(level), ChangeColor::pickColorIndex(level));
  }
}

TEST(LevelBuildTest, SameLevelSameMapAndLevelsDiffer) {
  // Each call builds and drops its own world and returns only text, so the second build of level
  // 41 has to reproduce the map from its number alone.
  auto mapOf = [](int level) {
    LevelWorld w(level);
    w.buildLevel();
    const LevelMap m = LevelMap::of(w.generator(), level);
    return m.toJson() + m.toText();
  };
  const std::string a = mapOf(41);
  EXPECT_EQ(a, mapOf(41));
  EXPECT_NE(a, mapOf(42));
  EXPECT_NE(mapOf(-41), a);
}

TEST(LevelBuildTest, MapReportsTheBuiltTrack) {
  LevelWorld w(3);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  const LevelMap m = LevelMap::of(g, 3);
  ASSERT_EQ(m.rows.size(), 168u);
  const std::string text = m.toText();
  // Each row ends in a newline, the last one too. That is why the bottom row is read from size -
  // 10: nine tile letters and the final newline.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 168);
  EXPECT_EQ(text.substr(0, 9), "bbbbbbbbb");             // the last bonus row comes first
  EXPECT_EQ(text.substr(text.size() - 10, 9), "ooooooooo");  // row 0 is at the bottom, never marked
  // These loops check that each reported tile has its mark, not the reverse, since a mark covered
  // by a stronger one never shows on the track.
  for (int i : m.diamonds) EXPECT_EQ(g.listDiams[static_cast<std::size_t>(i)], 1);
  for (int i : m.grow) EXPECT_EQ(g.listIncreaser[static_cast<std::size_t>(i)], 1);
  for (int i : m.shrink) EXPECT_EQ(g.listIncreaser[static_cast<std::size_t>(i)], 2);
  EXPECT_EQ(m.pink.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), 'P')));
  EXPECT_EQ(m.wallTemplate, g.listChangeColorsPf[static_cast<std::size_t>(g.lastChangeColor)]->name());
  const std::string json = m.toJson();
  EXPECT_NE(json.find("\"startColor\":\"" + m.startColor + "\""), std::string::npos);
  EXPECT_NE(json.find("\"level\":3"), std::string::npos);
}

// The bonus ground grows ahead of the painter: one count per 30 units, a group from the ninth.
TEST(LevelBuildTest, BonusGroundGrowsAheadOfThePainter) {
  LevelWorld w(5);
  w.buildLevel();
  PlaqueGenerator& g = w.generator();
  qf::GameObject& painter = *GameManager::instance->painterContainer;
  auto moveTo = [&](float z) {
    glm::vec3 p = painter.transform().position();
    p.z = z;
    painter.transform().setPosition(p);
  };
  GameManager::instance->isModeLancer = true;  // keep the control flow out of the way
  // Pins the count so that the next threshold is known: 8 * 30 = 240. The comparison is strict, so
  // standing at exactly 240 adds nothing and 240.01 does.
  g.nbNormalGenerate = 8;
  moveTo(240.0f);
  w.step();
  EXPECT_EQ(g.nbNormalGenerate, 8);
  EXPECT_EQ(g.nbY, 168);

  moveTo(240.01f);
  w.step();
  EXPECT_EQ(g.nbNormalGenerate, 9);
  EXPECT_EQ(g.nbY, 189);
  // The new group starts at the row where the old track ended, so its tiles run from idH 1512 up
  // to, but not including, 189 * 9 = 1701, which is 189 tiles.
  EXPECT_EQ(g.firstY, 168);
  int bonusTiles = 0;
  for (qf::GameObject& t : g.plaqueContainer->children()) {
    const Plaque& p = *t.getComponent<Plaque>();
    if (p.idH >= 168 * 9) {
      ++bonusTiles;
      EXPECT_EQ(t.tag(), Tags::PlaqueBonus);
      EXPECT_LT(p.idH, 189 * 9);
    }
  }
  EXPECT_EQ(bonusTiles, 189);
  // The ninth ground piece continues the 70-unit spacing: 35 + 70 * 8 = 595.
  bool groundAt595 = false;
  for (qf::GameObject& o : g.ParentLevel->children())
    groundAt595 = groundAt595 || (o.name() == "Ground" && std::fabs(o.transform().position().z - 595.0f) < 1e-3f);
  EXPECT_TRUE(groundAt595);

  // A jump of 90 units is caught up one count and one group a frame.
  moveTo(240.01f + 90.0f);
  // At z = 330.01 the thresholds 270, 300 and 330 are behind the painter, so the count goes 9, 10,
  // 11, 12 over three frames. The next threshold is 360, so the fourth frame changes nothing.
  w.step();
  EXPECT_EQ(g.nbNormalGenerate, 10);
  w.step();
  EXPECT_EQ(g.nbNormalGenerate, 11);
  w.step();
  EXPECT_EQ(g.nbNormalGenerate, 12);
  w.step();
  EXPECT_EQ(g.nbNormalGenerate, 12);
  EXPECT_EQ(g.nbY, 189 + 3 * 21);
}

}  // namespace
