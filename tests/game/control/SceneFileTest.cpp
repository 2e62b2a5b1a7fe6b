// The control scene from its JSON files (scene plus point-label template), played like a short
// session: first growth, progress to the bonus ground and throw mode, popup, tap to the next
// level, which is read from the same file again.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SocialClient.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/Register.h"
#include "game/common/SettingsKeys.h"
#include "game/control/GameManager.h"
#include "game/ink/IncreaseEncre.h"
#include "support/TestWorld.h"

namespace {

// Builds the control scene from files and plays it in one long test whose steps depend on each
// other. Types are registered and services added before the scene loader is installed, and the
// scene is then loaded by name. From there the test moves the painter, steps frames and finds
// objects by their path in the scene. A text lookup dereferences both the object and its
// component, so a path passed to it must exist and carry a Text.
qf::Text& textAt(qf::Scene& s, const char* path) { return *s.find(path)->getComponent<qf::Text>(); }

TEST(ControlSceneFile, PlaysFromFirstGrowthToTheNextLevel) {
  qf::registerUiTypes();
  qf::registerRenderTypes();
  registerGameTypes();
  qf::test::TestWorld w;
  auto& store = w.engine.addModule<qf::SettingsStore>(qf::SettingsStore::inMemory());
  auto& input = w.engine.addModule<qf::Input>();
  w.engine.addModule<qf::AnalyticsClient>();
  w.engine.addModule<qf::SocialClient>();
  w.engine.addModule<qf::PhysicsWorld>();
  w.engine.addModule<qf::TweenSystem>();
  auto loader = qf::installSceneFiles(w.engine, QF_CONTROL_SCENE_DIR);
  ASSERT_TRUE(loader.ok()) << loader.error();
  const qf::Status loaded = w.engine.scenes().loadNow("GameScene");
  ASSERT_TRUE(loaded.ok()) << loaded.error();

  qf::Scene& s = w.scene();
  GameManager& gm = *GameManager::instance;
  // Checks that the references written in the files, including the one to the point-label
  // template, were resolved before a frame makes use of them.
  ASSERT_TRUE(gm.increase);
  ASSERT_TRUE(gm.pointPf);
  w.step();
  EXPECT_EQ(gm.lvlPainter, 29);
  EXPECT_EQ(gm.score, 1);
  qf::GameObject& points = *s.find("Canvas/points");
  ASSERT_EQ(points.childCount(), 1u);
  EXPECT_EQ(points.child(0).getComponent<qf::Text>()->color, qf::Color::fromBytes(36, 255, 0));
  EXPECT_FALSE(s.find("GroundBonus")->activeSelf());

  qf::Transform& painter = s.find("PainterContainer")->transform();
  painter.setPosition({0.0f, 0.0f, -32.0f});
  w.step();
  EXPECT_TRUE(s.find("GroundBonus")->activeSelf());
  painter.setPosition({0.0f, 0.0f, -4.0f});
  w.step();
  EXPECT_TRUE(gm.isModeLancer);
  EXPECT_EQ(s.find("Canvas/progress")->getComponent<qf::Slider>()->value(), 1.0f);
  EXPECT_EQ(textAt(s, "Canvas/scoreText").text(), "1");

  gm.multi = 2.0f;
  gm.multiStr = "2";
  // With the multiplier 2 this wins 2 * 12 = 24 diamonds. The store starts empty, so there is no
  // best score to beat.
  gm.score = 12;
  gm.startRoutine(gm.goScorePopup());
  EXPECT_TRUE(s.find("Canvas/panelScore2")->activeSelf());
  EXPECT_EQ(textAt(s, "Canvas/panelScore2/newScoreOrScoreText").text(), "NEW HIGHSCORE !");
  EXPECT_EQ(textAt(s, "Canvas/panelScore2/multiText").text(), "2");
  // The level completes 1.5 s after the popup starts, about 90 frames, so 100 frames leave a small
  // reserve. A tap before that would come too early for the next level.
  w.step(100);
  ASSERT_TRUE(GameManager::levelCompleted);
  EXPECT_EQ(textAt(s, "Canvas/panelScore2/currentScoreDiams").text(), "+24");
  EXPECT_EQ(store.getInt(SettingsKeys::NbDiams.key, -1), 24);

  qf::InputScript taps;
  qf::InputEvent press;
  press.action = qf::InputAction::Press;
  // The script works with absolute frame numbers, so the press is placed relative to the current
  // frame and falls into the second of the two frames stepped below.
  taps.events.push_back({w.engine.time().frameCount + 2, press});
  input.play(std::move(taps));
  w.step(2);
  EXPECT_EQ(w.engine.scenes().loadCount(), 2);
  EXPECT_EQ(GameManager::currentLevelIndex, 2);
  EXPECT_FALSE(GameManager::levelCompleted);
  // The manager is fetched through the instance again, because gm refers to the one from the first
  // load. The same holds for the scene below, where s is no longer used.
  EXPECT_EQ(GameManager::instance->diams, 24);
  w.step();
  EXPECT_EQ(textAt(w.scene(), "Canvas/levelText").text(), "2");
  EXPECT_EQ(textAt(w.scene(), "Canvas/diamsText").text(), "24");
}

}  // namespace
