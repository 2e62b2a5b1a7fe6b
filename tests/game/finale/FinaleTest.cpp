// The power gauge, the throw's rating and release, and the upgrade purchase, in the real game
// scene headless at 60 frames per second.
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/finale/SkillManager.h"
#include "game/finale/ThrowBonus.h"
#include "game/finale/increasePowerBonus.h"
#include "game/generation/LevelWorld.h"

namespace qf::test {
namespace {

class FinaleTest : public ::testing::Test {
 protected:
  FinaleTest() : world(3, true) {
    world.buildLevel();
    gm = GameManager::instance.get();
    gauge = world.find<increasePowerBonus>();
  }
  void tap() {
    world.input->queue({.action = InputAction::Press, .position = {432.0f, 900.0f}});
    world.step();
    world.input->queue({.action = InputAction::Release, .position = {432.0f, 900.0f}});
    world.step();
  }
  SettingsStore& store() { return *world.engine.module<SettingsStore>(); }

  LevelWorld world;
  GameManager* gm = nullptr;
  increasePowerBonus* gauge = nullptr;
};

TEST_F(FinaleTest, TheGaugeShowsAtThrowModeAndDrainsEveryOtherFrame) {
  world.step(10);
  EXPECT_FALSE(gauge->imgPower->enabled()) << "hidden until throw mode";
  gm->isModeLancer = true;
  world.step();
  EXPECT_TRUE(gauge->imgPower->enabled());
  EXPECT_TRUE(gauge->TapText->activeSelf());
  EXPECT_FLOAT_EQ(gauge->gaugeValue(), 0.6f);
  world.step(60);  // 30 drain ticks
  EXPECT_NEAR(gauge->gaugeValue(), 0.6f - 30 * 0.009f, 1e-5f);
  EXPECT_NEAR(gm->percentpowerBonus, gauge->gaugeValue(), 1e-6f);
  EXPECT_NEAR(gm->powerBonus, gauge->gaugeValue() * 3800.0f, 1e-2f);
}

TEST_F(FinaleTest, TapsRaiseTheGaugeByATenthAndAboveFullSetItBackToOne) {
  gm->isModeLancer = true;
  world.step();
  gauge->onTweenValue(0.95f);
  // Each tap's 0.025 s tween has ended two frames later; a drain tick may have followed it.
  tap();
  world.step();
  EXPECT_NEAR(gm->percentpowerBonus, 1.05f, 0.0091f) << "a tap at 0.95 gives 1.05, above a full gauge";
  EXPECT_GT(gm->percentpowerBonus, 1.0f);
  tap();
  world.step();
  EXPECT_NEAR(gm->percentpowerBonus, 1.0f, 0.0091f) << "at or above a full gauge a tap gives exactly 1";
  EXPECT_LE(gm->percentpowerBonus, 1.0f);
}

TEST_F(FinaleTest, TheForceFollowsTheGaugeAndThePowerLevelAndLateValuesAreIgnored) {
  gm->isModeLancer = true;
  world.step();
  gauge->onTweenValue(1.0f);
  EXPECT_FLOAT_EQ(gm->powerBonus, 3800.0f);
  gauge->onTweenValue(0.6f);
  EXPECT_FLOAT_EQ(gm->powerBonus, 2280.0f);
  gm->powerStatBonus = 1400.0f;
  gauge->onTweenValue(1.0f);
  EXPECT_FLOAT_EQ(gm->powerBonus, 4400.0f);
  // The release freezes the gauge: a tween value arriving afterwards changes nothing.
  gm->isBlockPOwer = true;
  gauge->onTweenValue(0.4f);
  EXPECT_FLOAT_EQ(gm->percentpowerBonus, 1.0f);
  EXPECT_FLOAT_EQ(gm->powerBonus, 4400.0f);
  const float frozen = gauge->gaugeValue();
  world.step(10);
  EXPECT_EQ(gauge->gaugeValue(), frozen);
}

TEST(ThrowRating, ExactEdges) {
  const struct {
    float p;
    std::string text;
  } cases[] = {{-0.2f, ""}, {0.3999f, ""}, {0.4f, "Good"}, {0.6999f, "Good"}, {0.7f, "Amazing"},
               {0.9499f, "Amazing"}, {0.95f, "Perfect"}, {1.05f, "Perfect"}};
  for (const auto& c : cases) EXPECT_EQ(ThrowBonus::ratingFor(c.p), c.text) << c.p;
}

TEST_F(FinaleTest, TheReleaseShowsTheRatingAndLaunchesThePainterForward) {
  ThrowBonus& thrower = *world.find<ThrowBonus>();
  gm->percentpowerBonus = 0.8f;
  gm->powerBonus = 0.8f * 3800.0f;
  thrower.begin();
  EXPECT_FALSE(gm->painterContainer->activeSelf());
  EXPECT_TRUE(gm->ContainerFactice->activeSelf());
  thrower.go();
  EXPECT_TRUE(gm->isBlockPOwer);
  EXPECT_TRUE(thrower.panelGood->activeSelf());
  EXPECT_TRUE(gm->painterContainer->activeSelf());
  EXPECT_FALSE(gm->ContainerFactice->activeSelf());
  world.step(3);
  const Rigidbody& rb = *gm->painterContainer->getComponent<Rigidbody>();
  EXPECT_FALSE(rb.isKinematic());
  EXPECT_GT(rb.velocity().z, 5.0f);
  EXPECT_EQ(world.engine.module<PhysicsWorld>()->gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
  // A gauge below 0.4 shows no panel.
  thrower.panelGood->setActive(false);
  gm->percentpowerBonus = 0.39f;
  thrower.go();
  EXPECT_FALSE(thrower.panelGood->activeSelf());
}

// The inert copy stands in for the painter the player grew, where it was: after growing and the
// stance (the roller moved under the body), every piece of the copy is drawn where the real
// piece was, at its size, in its colour.
TEST_F(FinaleTest, TheInertCopyLooksLikeTheGrownPainterInItsPlace) {
  gm->lvlPainter = 30;
  gm->painterScale(true);
  gm->painterColor->transform().setParent(&gm->painter->transform());  // the stance (Part of Movement)
  const glm::mat4 body = gm->painter->transform().localToWorld();
  const glm::mat4 roller = gm->painterColor->transform().localToWorld();

  world.find<ThrowBonus>()->begin();
  const GameObject& copy = *gm->ContainerFactice;
  const GameObject* copyBody = copy.transform().find("Body") ? &copy.transform().find("Body")->gameObject() : nullptr;
  ASSERT_TRUE(copyBody);
  auto near = [](const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        if (std::abs(a[c][r] - b[c][r]) > 1e-4f) return false;
    return true;
  };
  EXPECT_TRUE(near(copyBody->transform().localToWorld(), body));
  EXPECT_TRUE(near(gm->painterColorFactice->transform().localToWorld(), roller)) << "the grown roller, where it was";
  EXPECT_EQ(gm->painterColorFactice->getComponent<MeshRenderer>()->sharedMaterialPtr(),
            gm->painterColor->getComponent<MeshRenderer>()->sharedMaterialPtr());
}

TEST_F(FinaleTest, PurchasesSpendTheStoredDiamondsAndTheEleventhRaisesThePower) {
  SkillManager& skills = *world.find<SkillManager>();
  world.step();
  // 999 stored diamonds buy nothing, whatever the level's own count says.
  store().setInt(SettingsKeys::NbDiams.key, 999);
  gm->diams = 5000;
  skills.increasePower();
  EXPECT_EQ(store().getInt(SettingsKeys::NbDiams.key, 0), 999);
  EXPECT_FLOAT_EQ(skills.sliderLevelup->value(), 0.0f);
  // Exactly the price buys one step and leaves nothing.
  store().setInt(SettingsKeys::NbDiams.key, 1000);
  skills.increasePower();
  EXPECT_EQ(store().getInt(SettingsKeys::NbDiams.key, -1), 0);
  EXPECT_EQ(gm->diams, 0);
  EXPECT_FLOAT_EQ(skills.sliderLevelup->value(), 0.1f);
  // Nine more fill the bar; the eleventh empties it and adds 200 to the power level.
  store().setInt(SettingsKeys::NbDiams.key, 10000);
  for (int i = 0; i < 9; ++i) skills.increasePower();
  EXPECT_GE(skills.sliderLevelup->value(), 1.0f);
  EXPECT_EQ(store().getInt(SettingsKeys::PowerStatBonus.key, 800), 800);
  skills.increasePower();
  EXPECT_EQ(skills.sliderLevelup->value(), 0.0f);
  EXPECT_EQ(store().getFloat(SettingsKeys::PercentLevelup.key, -1.0f), 0.0f);
  EXPECT_EQ(store().getInt(SettingsKeys::PowerStatBonus.key, 800), 1000);
  EXPECT_FLOAT_EQ(gm->powerStatBonus, 1000.0f);
  EXPECT_EQ(store().getInt(SettingsKeys::NbDiams.key, -1), 0);
  // The panel closes at the first touch and stays closed.
  gm->isGameStarted = true;
  world.step();
  EXPECT_FALSE(skills.panelSkin->activeSelf());
}

// The buy button shows whether the stored diamonds pay for a step, and only then takes presses.
TEST_F(FinaleTest, TheBuyButtonIsDisabledWhileTheDiamondsDoNotPay) {
  SkillManager& skills = *world.find<SkillManager>();
  Button& buy = *world.scene().find("Canvas/Upgrade/Button")->getComponent<Button>();
  const Image& look = *buy.gameObject().getComponent<Image>();
  for (const int stored : {0, 999, 1000, 4000}) {
    store().setInt(SettingsKeys::NbDiams.key, stored);
    world.step();
    const bool payable = stored >= skills.price();
    EXPECT_EQ(buy.interactable, payable) << stored;
    EXPECT_EQ(look.color.a < 1.0f, !payable) << "a locked button is greyed, " << stored;
  }
}

}  // namespace
}  // namespace qf::test
