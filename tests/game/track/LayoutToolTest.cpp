// The designer's layout tool: the id lists it logs and saves, and the keys over the tile under
// the mouse, in a real built level seen through its real camera.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameSize.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/ConsoleLog.h"
#include "game/common/Tags.h"
#include "game/generation/LevelWorld.h"
#include "game/track/Diams.h"
#include "game/track/HelperGeneration.h"
#include "game/track/Plaque.h"
#include "support/LineSink.h"
#include "support/CaseName.h"

namespace {

using qf::test::LevelWorld;

using qf::test::LineSink;

// A tile's diamond or gate shows when the tile has one and it is active.
bool shown(const qf::Ref<qf::GameObject>& child) { return child && child->activeSelf(); }

class LayoutToolTest : public ::testing::Test {
 protected:
  void SetUp() override { qf::ConsoleLog::setSink(sink); }
  void TearDown() override { qf::ConsoleLog::setSink(nullptr); }

  std::shared_ptr<LineSink> sink = std::make_shared<LineSink>();
};

// ---- the lists, on a few hand-made tiles ------------------------------------------------------

struct TileSpec {
  int id, idH;
  bool diamond, gate, malus, bonusGround;
};

struct ListCase {
  const char* name;
  std::vector<TileSpec> tiles;
  const char *diamonds, *gates, *savedMalus, *loggedMalus;
};

class ListTest : public LayoutToolTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListTest, TextsLoggedAndSaved) {
  const ListCase& c = GetParam();
  LevelWorld world(1, true);
  HelperGeneration* tool = nullptr;
  world.loadScene([&](qf::Scene& s) {
    for (const TileSpec& t : c.tiles) {
      qf::GameObject& tile = s.instantiate(world.templateNamed("Plaque"));
      Plaque& p = *tile.getComponent<Plaque>();
      p.id = t.id;
      p.idH = t.idH;
      if (t.diamond) p.makeDiams()->setActive(true);
      if (t.gate) p.makeIncreaser()->setActive(true);
      if (t.malus) p.InitMalusColor();
      if (t.bonusGround) tile.setTag(std::string(Tags::PlaqueBonus));
    }
    tool = &s.createObject("Tool").addComponent<HelperGeneration>();
  });
  world.input->queue({.action = qf::InputAction::Key, .key = "k"});
  world.step();

  const qf::SettingsStore& store = *world.engine.module<qf::SettingsStore>();
  EXPECT_EQ(store.getString(SettingsKeys::listDiams.key, "unset"), c.diamonds);
  EXPECT_EQ(store.getString(SettingsKeys::listIncreaser.key, "unset"), c.gates);
  EXPECT_EQ(store.getString(SettingsKeys::listMalus.key, "unset"), c.savedMalus);
  // Each list on a line of its own, exactly its text, after a line naming it.
  EXPECT_EQ(sink->lines, (std::vector<std::string>{std::string(HelperGeneration::kDiamsHeading), c.diamonds,
                                                   std::string(HelperGeneration::kIncreaserHeading), c.gates,
                                                   std::string(HelperGeneration::kMalusHeading), c.savedMalus}));
  sink->lines.clear();
  tool->getMalusStr();
  tool->getDiamsStr();
  EXPECT_EQ(sink->lines, (std::vector<std::string>{c.loggedMalus, c.diamonds}));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListTest,
    ::testing::Values(
        ListCase{"NothingMarkedSavesEmptyTexts", {{3, 27, false, false, false, false}}, "", "", "", ""},
        // Saved by row-major idH, logged by column-major id; creation order, not number order.
        ListCase{"TwoMalusTiles", {{5, 40, false, false, true, false}, {7, 12, false, false, true, false}}, "", "", ",40,12", ",5,7"},
        ListCase{"DiamondAndGatesByTileId",
                 {{5, 40, true, false, false, false}, {7, 12, false, true, false, false}, {9, 3, false, true, false, false}},
                 ",5", ",7,9", "", ""},
        // Ids are only unique within a group of rows: two tiles may share one.
        ListCase{"RepeatedIdsStay", {{4, 4, true, false, false, false}, {4, 193, true, false, false, false}}, ",4,4", "", "", ""},
        ListCase{"BonusGroundIsNotSearched", {{2, 1200, false, false, true, true}, {6, 30, false, false, true, false}}, "", "", ",30", ",6"}),
    qf::test::CaseName{});

// ---- the keys over the tile under the mouse ---------------------------------------------------

class KeysTest : public LayoutToolTest {
 protected:
  void SetUp() override {
    LayoutToolTest::SetUp();
    world.buildLevel();
    gm = GameManager::instance.get();
    ASSERT_TRUE(gm);
    tool = &world.scene().createObject("Tool").addComponent<HelperGeneration>();
  }

  // The first plain tile at or after (row, column), well ahead of the runner, with nothing on it.
  Plaque& plainTile(int row, int column = 4) {
    Plaque* best = nullptr;
    for (qf::GameObject& t : world.generator().plaqueContainer->children()) {
      auto* p = t.getComponent<Plaque>();
      if (!p || p->idH < row * 9 + column || p->idH % 9 != column || p->isMalus || p->hasBonusLook()) continue;
      if (shown(p->diams) || shown(p->Increaser)) continue;
      if (!best || p->idH < best->idH) best = p;
    }
    if (!best) throw std::runtime_error("no plain tile");
    return *best;
  }
  // Moves the mouse over `tile` and presses `keys` in the same frame. It points at the near half
  // of the top of the tile's box: a gate or diamond standing on the tile would catch the ray first
  // at its middle.
  void press(const Plaque& tile, std::initializer_list<const char*> keys) {
    const qf::BoxCollider& box = *tile.gameObject().getComponent<qf::BoxCollider>();
    const glm::vec3 nearTop = box.center() + glm::vec3(0.0f, 0.5f, -0.4f) * box.size();
    const glm::vec3 top = tile.transform().transformPoint(nearTop);
    pressAt(glm::vec2(camera().worldToScreenPoint(top, glm::vec2(qf::frameSize(world.engine)))), keys);
  }
  void pressAt(glm::vec2 screen, std::initializer_list<const char*> keys) {
    world.input->queue({.action = qf::InputAction::Move, .position = screen});
    for (const char* k : keys) world.input->queue({.action = qf::InputAction::Key, .key = k});
    world.step();
  }
  const qf::Camera& camera() {
    const qf::Camera* c = qf::Camera::main(world.scene());
    if (!c) throw std::runtime_error("no main camera");
    return *c;
  }
  std::string saved(std::string_view key) { return world.engine.module<qf::SettingsStore>()->getString(key, "unset"); }
  static std::string listed(int id) { return "," + std::to_string(id); }

  LevelWorld world{3, true};
  GameManager* gm = nullptr;
  HelperGeneration* tool = nullptr;
};

TEST_F(KeysTest, EachKeyEditsTheTileUnderTheMouse) {
  Plaque& tile = plainTile(9);
  ASSERT_FALSE(tile.isMalus || tile.diams || tile.Increaser) << "a plain tile has no diamond or gate yet";
  press(tile, {"d"});
  EXPECT_FALSE(tile.diams || tile.Increaser) << "clearing makes none";
  press(tile, {"a"});
  EXPECT_EQ(tool->lastTileId(), tile.id);
  EXPECT_TRUE(tile.isMalus);
  press(tile, {"z", "e"});
  EXPECT_TRUE(shown(tile.Increaser));
  EXPECT_TRUE(shown(tile.diams));
  EXPECT_EQ(tile.diams->parent(), &tile.gameObject());
  EXPECT_EQ(tile.diams->tag(), Tags::Diams);
  EXPECT_EQ(tile.Increaser->tag(), Tags::Increaser);
  press(tile, {"d"});
  EXPECT_FALSE(tile.isMalus || shown(tile.diams) || shown(tile.Increaser));
  press(tile, {"e"});
  EXPECT_TRUE(shown(tile.diams)) << "the same diamond shows again";
  EXPECT_EQ(tile.gameObject().childCount(), 5u) << "its two sprites, the malus mark it was given, one diamond and one gate";
  press(tile, {"d"});
  // "a" then "d" in one frame: the clearing comes last.
  press(tile, {"a", "d"});
  EXPECT_FALSE(tile.isMalus);
  EXPECT_EQ(tile.renderer->color, qf::Color::fromBytes(205, 205, 205, 255));
}

TEST_F(KeysTest, MarksReachTheSavedListsInOneFrame) {
  Plaque& first = plainTile(8, 2);
  Plaque& second = plainTile(10, 6);
  press(first, {"a"});
  press(second, {"a", "z", "k"});
  const std::string malus = saved(SettingsKeys::listMalus.key);
  EXPECT_NE(malus.find(listed(first.idH)), std::string::npos);
  EXPECT_NE(malus.find(listed(second.idH)), std::string::npos);
  EXPECT_NE(saved(SettingsKeys::listIncreaser.key).find(listed(second.id)), std::string::npos);
}

TEST_F(KeysTest, KeysOverTheSkyChangeNothing) {
  Plaque& tile = plainTile(9);
  press(tile, {});
  const int id = tool->lastTileId();
  const glm::ivec2 frame = qf::frameSize(world.engine);
  pressAt({2.0f, frame.y - 2.0f}, {"a", "z", "e", "d"});
  EXPECT_EQ(tool->lastTileId(), id);
  EXPECT_FALSE(tile.isMalus || shown(tile.diams) || shown(tile.Increaser));
  EXPECT_EQ(saved(SettingsKeys::listMalus.key), "unset");  // no "k", nothing saved
}

TEST_F(KeysTest, ClearingAPaintedTileGreysItButItStaysPainted) {
  Plaque& tile = plainTile(9);
  tile.onTriggerEnter(*gm->painterColor->getComponent<qf::BoxCollider>());
  ASSERT_TRUE(tile.isPainted());
  press(tile, {"d"});
  EXPECT_EQ(tile.renderer->color, qf::Color::fromBytes(205, 205, 205, 255));
  EXPECT_TRUE(tile.isPainted());
  const int score = gm->score;
  tile.onTriggerEnter(*gm->painterColor->getComponent<qf::BoxCollider>());
  EXPECT_EQ(gm->score, score);  // it does not score a second time
}

TEST_F(KeysTest, ACollectedDiamondIsListedOnlyInEditMode) {
  std::vector<Plaque*> withDiamond;
  for (qf::GameObject& t : world.generator().plaqueContainer->children())
    if (auto* p = t.getComponent<Plaque>(); p && shown(p->diams) && withDiamond.size() < 2) withDiamond.push_back(p);
  ASSERT_EQ(withDiamond.size(), 2u);
  // Ids repeat across groups of rows, so the test counts occurrences.
  auto count = [](const std::string& list, int id) {
    std::size_t n = 0;
    const std::string text = list + ",", item = listed(id) + ",";
    for (std::size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1)) ++n;
    return n;
  };
  const std::string before = tool->getDiams();
  qf::Collider& painter = *gm->painterColor->getComponent<qf::BoxCollider>();
  withDiamond[0]->diams->getComponent<Diams>()->onTriggerEnter(painter);
  qf::test::setEditMode(*gm, true);
  withDiamond[1]->diams->getComponent<Diams>()->onTriggerEnter(painter);
  world.step();
  const std::string after = tool->getDiams();
  qf::test::setEditMode(*gm, false);
  const int played = withDiamond[0]->id, edited = withDiamond[1]->id;
  EXPECT_EQ(count(after, played), count(before, played) - 1);
  if (edited != played) {
    EXPECT_EQ(count(after, edited), count(before, edited));
  }
  EXPECT_FALSE(withDiamond[0]->diams);               // destroyed with the frame
  EXPECT_TRUE(withDiamond[1]->diams->activeSelf());  // still there, inert
}

}  // namespace
