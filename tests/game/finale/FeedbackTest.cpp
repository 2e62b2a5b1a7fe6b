// What a player sees answer their play, in the real game scene headless at 60 frames per second:
// "+1" labels while the roller paints and grows, the reward icons flying before the popup takes
// a tap, the prompt only once a tap goes on, and the first level's steering hint.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ink/IncreaseEncre.h"
#include "game/ink/InkGaugeLook.h"
#include "game/generation/LevelWorld.h"

namespace qf::test {
namespace {

class PlayedLevel : public ::testing::Test {
 protected:
  explicit PlayedLevel(int level = 3) : world(level, true) {
    world.buildLevel();
    gm = GameManager::instance.get();
  }
  void touch(InputAction action, glm::vec2 at = {432.0f, 900.0f}) { world.input->queue({.action = action, .position = at}); }
  void tap() {
    touch(InputAction::Press);
    world.step();
    touch(InputAction::Release);
    world.step();
  }
  GameObject& object(const std::string& path) {
    GameObject* o = world.scene().find(path);
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  static std::size_t activeChildren(const GameObject& parent) {
    std::size_t n = 0;
    for (const GameObject& c : parent.children()) n += c.activeSelf() && !c.isDestroying();
    return n;
  }

  LevelWorld world;
  GameManager* gm = nullptr;
};

// Level 3 run straight ahead with a held gauge: labels show all along the run, the pool keeps
// the copies to the few on screen at once, and the popup's icons are in the air before its
// prompt says a tap goes on.
TEST_F(PlayedLevel, LabelsAnswerEveryPointAndTheIconsFlyBeforeATapGoesOn) {
  const GameObject& points = object("Canvas/Points");
  tap();
  std::size_t mostOnScreen = 0;
  int framesWithLabels = 0;
  for (int f = 0; f < 1500 && !gm->isModeLancer; ++f) {
    world.step();
    const std::size_t shown = activeChildren(points);
    mostOnScreen = std::max(mostOnScreen, shown);
    framesWithLabels += shown > 0;
    for (const GameObject& label : points.children())
      if (label.activeSelf()) {
        ASSERT_EQ(label.getComponent<Text>()->text(), "+1");
      }
  }
  ASSERT_TRUE(gm->isModeLancer) << "the run reached the throw; score " << gm->score << ", lost " << GameManager::gameOver;
  EXPECT_GT(gm->score, 100);
  EXPECT_GT(framesWithLabels, 600) << "points keep coming while the roller paints";
  EXPECT_GT(mostOnScreen, 1u);
  EXPECT_LE(points.childCount(), mostOnScreen + 2) << "finished labels are reused, not copied again";

  for (int i = 0; i < 40; ++i) {
    tap();
    world.step(4);
  }
  GameObject& panel = object("Canvas/PanelScore2");
  const GameObject& icons = object("Canvas/Rewards");
  const GameObject& prompt = object("Canvas/PanelScore2/Continue");
  int frame = 0;
  while (!panel.activeSelf() && frame++ < 1500) world.step();
  ASSERT_TRUE(panel.activeSelf()) << "the popup came";
  std::size_t mostIcons = 0;
  int iconsBeforeTap = 0;
  for (int f = 0; f < 180; ++f) {
    world.step();
    mostIcons = std::max(mostIcons, activeChildren(icons));
    EXPECT_EQ(prompt.activeSelf(), GameManager::levelCompleted) << "frame " << f << " of the popup";
    if (!GameManager::levelCompleted) iconsBeforeTap = std::max(iconsBeforeTap, static_cast<int>(activeChildren(icons)));
  }
  EXPECT_TRUE(GameManager::levelCompleted);
  EXPECT_TRUE(prompt.activeSelf());
  EXPECT_EQ(iconsBeforeTap, 12) << "every icon flies while the popup still counts";
  EXPECT_EQ(activeChildren(icons), 0u) << "they have all arrived and gone";
}

// The gauge tells the margin: ink above full fills the overfill band (full at 300), and ink one
// shrink gate from empty (40 or less) turns the fill red, shows "LOW INK!" and beats while it
// lasts; in the throw nothing warns.
TEST_F(PlayedLevel, TheInkGaugeShowsTheMarginAndWarnsWhenOneGateCouldEmptyIt) {
  const InkGaugeLook& look = *world.find<InkGaugeLook>();
  Encre& ink = *world.find<IncreaseEncre>()->encreModel();
  const Image& fill = *look.fill;
  const Color normal = fill.color;
  const GameObject& warning = object("Canvas/Hud/Ink/Warning");
  struct Row {
    float ink;
    float band;
    bool warns;
  };
  const Row rows[] = {{50, 0, false}, {100, 0, false}, {200, 0.5f, false}, {300, 1, false}, {41, 0, false},
                      {40, 0, true},  {12, 0, true},   {43, 0, false}};
  for (const Row& r : rows) {
    ink.decreaseMaluseEncre(ink.amount() - r.ink);
    world.step(2);
    SCOPED_TRACE("ink " + std::to_string(r.ink));
    EXPECT_FLOAT_EQ(look.overfill->fillAmount(), r.band);
    EXPECT_EQ(look.isWarning(), r.warns);
    EXPECT_EQ(warning.activeSelf(), r.warns);
    if (r.warns) {
      EXPECT_GT(fill.color.r, fill.color.g + 0.3f) << "red while low";
    } else {
      EXPECT_EQ(fill.color, normal);
    }
  }
  ink.decreaseMaluseEncre(ink.amount() - 20.0f);
  world.step(10);
  EXPECT_NE(object("Canvas/Hud/Ink").transform().localScale(), glm::vec3(1.0f)) << "the gauge beats while low";
  gm->isModeLancer = true;
  world.step();
  EXPECT_FALSE(look.isWarning()) << "the throw cannot lose the level";
  EXPECT_EQ(object("Canvas/Hud/Ink").transform().localScale(), glm::vec3(1.0f));
}

class FirstLevel : public PlayedLevel {
 protected:
  FirstLevel() : PlayedLevel(1) {}
};

// The hint shows from the start of the first level, stays through the first press and a
// straight run, and goes for good at the first sideways drag.
TEST_F(FirstLevel, TheSteeringHintStaysUntilThePlayerFirstSteers) {
  const GameObject& hint = object("Canvas/Hint");
  world.step();
  EXPECT_TRUE(hint.activeSelf());
  tap();
  world.step(30);
  EXPECT_TRUE(gm->isGameStarted);
  EXPECT_TRUE(hint.activeSelf()) << "starting the run is not steering yet";
  touch(InputAction::Press, {432.0f, 500.0f});
  world.step();
  touch(InputAction::Drag, {440.0f, 500.0f});
  world.step(2);
  EXPECT_TRUE(hint.activeSelf()) << "a twitch of the finger is not steering";
  touch(InputAction::Drag, {700.0f, 500.0f});
  world.step(2);
  EXPECT_FALSE(hint.activeSelf());
  touch(InputAction::Release, {700.0f, 500.0f});
  world.step(10);
  EXPECT_FALSE(hint.activeSelf());
}

TEST_F(PlayedLevel, NoSteeringHintAfterTheFirstLevel) {
  world.step();
  EXPECT_FALSE(object("Canvas/Hint").activeSelf());
}

// An event past its clip's end never fires: the loader refuses such files, and every animation of
// the shipped templates and of the game scene keeps its events inside its clips.
TEST(ShippedAnimations, EveryEventLiesInsideItsClip) {
  LevelWorld world(1);
  ASSERT_TRUE(world.loadGameScene().ok());
  std::vector<const GameObject*> roots;
  for (const std::string& name : world.loader->library().names()) roots.push_back(&world.templateNamed(name));
  for (const auto& root : world.scene().rootObjects()) roots.push_back(root.get());
  int events = 0;
  for (const GameObject* root : roots)
    for (const Animator* a : root->getComponentsInChildren<Animator>(true))
      for (const AnimState& state : a->states) {
        for (const AnimEvent& e : state.clip.events) {
          ++events;
          EXPECT_GE(e.time, 0.0f) << root->name() << " " << state.name << " " << e.operation;
          EXPECT_LE(e.time, state.clip.duration()) << root->name() << " " << state.name << " " << e.operation;
        }
      }
  EXPECT_GE(events, 3) << "the point label, the popup and the throw all time their calls";
}

}  // namespace
}  // namespace qf::test
