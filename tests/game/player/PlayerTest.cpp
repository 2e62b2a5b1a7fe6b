// The runner and its joystick in the real game scene, headless at 60 frames per second.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/RectTransform.h"
#include "game/display/CameraFollow.h"
#include "game/generation/LevelWorld.h"
#include "game/player/FloatedJoystick.h"
#include "game/player/Movement.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

class PlayerTest : public ::testing::Test {
 protected:
  // The level must be built before the lookups, which search the finished scene. The pointers own
  // nothing and stay usable just as long as world keeps those objects. No pointer event has been
  // sent when a test body starts.
  PlayerTest() : world(3, true) {
    world.buildLevel();
    gm = GameManager::instance.get();
    joystick = world.find<FloatedJoystick>();
    movement = world.find<Movement>();
    player = &movement->gameObject();
    world.step();  // the canvas is laid out for the frame
  }
  // Half the width of the base in screen units, the same units as the pointer positions given to
  // press() and drag(). The canvas has to be laid out first, hence the step in the constructor.
  [[nodiscard]] float radius() const { return 0.5f * joystick->Background->screenRect().size().x; }
  glm::vec3 at() const { return player->transform().position(); }
  // Runs `frames` frames and returns the runner's displacement per second.
  glm::vec3 speedOver(int frames) {
    // This is an average over the whole span: 6.5 units covered in 30 frames, half a second, gives
    // 13. A change of speed inside the span is blended in, so callers let the motion settle first
    // where that matters.
    const glm::vec3 from = at();
    world.step(frames);
    return (at() - from) / (static_cast<float>(frames) * LevelWorld::kDt);
  }

  LevelWorld world;
  GameManager* gm = nullptr;
  FloatedJoystick* joystick = nullptr;
  Movement* movement = nullptr;
  GameObject* player = nullptr;
};

TEST_F(PlayerTest, TheFirstPointerEventOnlyStartsTheGame) {
  const glm::vec2 p{300.0f, 400.0f};
  joystick->press(p);
  EXPECT_TRUE(gm->isGameStarted);
  EXPECT_EQ(joystick->Horizontal(), 0.0f);
  EXPECT_EQ(joystick->Vertical(), 0.0f);
  EXPECT_EQ(joystick->Handle->anchoredPosition(), glm::vec2(0.0f));
  const glm::vec3 base = joystick->Background->gameObject().transform().position();
  EXPECT_FLOAT_EQ(base.x, p.x) << "the base jumps under the finger";
  EXPECT_FLOAT_EQ(base.y, p.y);
  // A drag in the same touch steers relative to the press point.
  joystick->drag(p + glm::vec2(0.5f * radius(), 0.0f));
  // Half a radius to the right reads as 0.5, which shows that the press that started the game also
  // set the centre for the drag.
  EXPECT_FLOAT_EQ(joystick->Horizontal(), 0.5f);
}

struct DeflectionCase {
  const char* name;
  glm::vec2 offsetInRadii;  // the drag point, from the press point, in joystick radii
  JoystickDirection direction;
  // Scales the travel of the knob on screen but leaves the reported deflection alone.
  float handleLimit;
  glm::vec2 expected;
};

class Deflection : public PlayerTest, public ::testing::WithParamInterface<DeflectionCase> {};

TEST_P(Deflection, FollowsTheFingerWithinTheRim) {
  const DeflectionCase& c = GetParam();
  joystick->press({10.0f, 10.0f});  // starts the game
  joystick->joystickDirection = c.direction;
  // Both settings are in place before the second press, so the whole touch under test runs with
  // them. That press also moves the centre away from the one that started the game.
  joystick->HandleLimit = c.handleLimit;
  const glm::vec2 centre{400.0f, 500.0f};
  joystick->press(centre);
  // Offsets are given in radii so that the cases hold for any canvas size. A drag of (3, 4) radii
  // has length 5 and is cut to length 1 in the same direction, (0.6, 0.8).
  joystick->drag(centre + c.offsetInRadii * radius());
  EXPECT_NEAR(joystick->Horizontal(), c.expected.x, 1e-5f);
  EXPECT_NEAR(joystick->Vertical(), c.expected.y, 1e-5f);
  // The knob sits at the deflection times the radius (canvas units) times the limit.
  const float width = joystick->Background->size().x;
  // size() is in canvas units, unlike the screen units of radius(), because anchoredPosition() is
  // measured on the canvas. At deflection 1 and limit 2 the knob sits a full base width from the
  // centre.
  const glm::vec2 knob = joystick->Handle->anchoredPosition();
  EXPECT_NEAR(knob.x, c.expected.x * width * 0.5f * c.handleLimit, 1e-3f);
  EXPECT_NEAR(knob.y, c.expected.y * width * 0.5f * c.handleLimit, 1e-3f);
  joystick->release();
  EXPECT_EQ(joystick->Horizontal(), 0.0f);
  EXPECT_EQ(joystick->Handle->anchoredPosition(), glm::vec2(0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Deflection,
    ::testing::Values(DeflectionCase{"Inside", {0.3f, -0.4f}, JoystickDirection::Both, 1.0f, {0.3f, -0.4f}},
                      DeflectionCase{"AtTheRim", {0.0f, 1.0f}, JoystickDirection::Both, 1.0f, {0.0f, 1.0f}},
                      DeflectionCase{"BeyondTheRim", {3.0f, 4.0f}, JoystickDirection::Both, 1.0f, {0.6f, 0.8f}},
                      DeflectionCase{"HorizontalOnlyDropsUp", {0.0f, 0.7f}, JoystickDirection::Horizontal, 1.0f, {0.0f, 0.0f}},
                      DeflectionCase{"VerticalOnlyDropsSideways", {0.7f, 0.0f}, JoystickDirection::Vectical, 1.0f, {0.0f, 0.0f}},
                      DeflectionCase{"HandleLimitMovesOnlyTheKnob", {2.0f, 0.0f}, JoystickDirection::Both, 2.0f, {1.0f, 0.0f}}),
    qf::test::CaseName{});

TEST_F(PlayerTest, BeforeTheFirstTouchTheRunnerStandsStill) {
  // Compared exactly and on all three axes, so even a slight drift or a fall in height would fail.
  EXPECT_EQ(speedOver(30), glm::vec3(0.0f));
}

TEST_F(PlayerTest, ReleasedItRunsStraightAt13PlusTheBonusAndFullSidewaysGives919Forward) {
  // A press without a drag leaves the deflection at zero, so the runner goes straight ahead. The
  // five frames after it keep the start of the run out of the measurement.
  joystick->press({400.0f, 500.0f});
  world.step(5);
  glm::vec3 v = speedOver(30);
  EXPECT_NEAR(v.z, 13.0f, 0.01f);
  EXPECT_NEAR(v.x, 0.0f, 1e-4f);
  gm->bonusSpeed = 5.0f;
  EXPECT_NEAR(speedOver(30).z, 18.0f, 0.01f);
  // Put back to 0 so that the sideways run below is measured against the plain 13.
  gm->bonusSpeed = 0.0f;

  joystick->press({400.0f, 500.0f});
  joystick->drag({400.0f + 3.0f * radius(), 500.0f});
  v = speedOver(20);
  // Full sideways turns the runner 45 degrees but does not add speed: 13 / sqrt(2) is about 9.19
  // on each axis, and the two together still make 13.
  EXPECT_NEAR(v.z, 13.0f / std::sqrt(2.0f), 0.01f);
  EXPECT_NEAR(v.x, 13.0f / std::sqrt(2.0f), 0.01f);
  EXPECT_TRUE(movement->playerAnimator->getBool("isRun"));
}

TEST_F(PlayerTest, TheSideLimitsAreStrict) {
  joystick->press({400.0f, 500.0f});
  world.step(2);
  // Multiplying x by side turns both edges into the same check: outwards is positive and inwards
  // negative.
  for (float side : {-1.0f, 1.0f}) {
    // Exactly at the limit, steering outwards is still obeyed.
    player->transform().setPosition({11.0f * side, at().y, 20.0f});
    joystick->press({400.0f, 500.0f});
    joystick->drag({400.0f + side * 3.0f * radius(), 500.0f});
    // One frame at about 9.19 units a second carries the runner some 0.15 past the limit, enough
    // for the strict comparison to block the next outward step.
    world.step();
    EXPECT_GT(at().x * side, 11.0f) << "side " << side;
    // Past it: straight ahead at the full speed; steering back in is obeyed.
    const glm::vec3 v = speedOver(10);
    // The stick is still held outwards here. The sideways part is dropped and the forward speed
    // goes back to 13 instead of staying at 9.19.
    EXPECT_NEAR(v.x, 0.0f, 1e-3f) << "side " << side;
    EXPECT_NEAR(v.z, 13.0f, 0.01f) << "side " << side;
    joystick->drag({400.0f - side * 3.0f * radius(), 500.0f});
    // Steering back in gives about -9.19 along side; the bound of -9 leaves a little room.
    EXPECT_LT(speedOver(5).x * side, -9.0f) << "side " << side;
  }
}

TEST_F(PlayerTest, GameOverInTheApproachRunOrTheStanceShowsTheLosingPose) {
  for (int framesIntoThrow : {20, 90}) {  // approach run; stance (after one second)
    // Each pass builds its own level, since a lost one cannot be reused for the other phase. The
    // manager is read from GameManager::instance after buildLevel(), because gm from the fixture
    // belongs to the first world.
    LevelWorld w(3, true);
    w.buildLevel();
    GameManager& g = *GameManager::instance;
    Movement& m = *w.find<Movement>();
    g.isGameStarted = true;
    w.step(30);
    g.isModeLancer = true;
    w.step(framesIntoThrow);
    GameManager::gameOver = true;
    // Taken after the flag is set and before any frame runs, so the exact comparison below covers
    // all three frames of the lost level.
    const glm::vec3 before = m.transform().position();
    w.step(3);
    EXPECT_FALSE(g.painterContainer->activeSelf()) << framesIntoThrow;
    EXPECT_TRUE(m.playerAnimator->getBool("isCry")) << framesIntoThrow;
    const glm::vec3 forward = m.transform().forward();
    EXPECT_NEAR(forward.z, -1.0f, 1e-4f) << "faces back down the track at once";
    EXPECT_EQ(m.transform().position(), before) << "no motion step while the level is lost";
    EXPECT_TRUE(w.scene().findWithTag("Player") != nullptr);
    // The flag is static and outlives the world, so leaving it set would start the next pass, and
    // later tests, with the game already lost.
    GameManager::gameOver = false;
  }
}

TEST_F(PlayerTest, TheStanceHandsTheCameraToThePainterAndStandsStill) {
  gm->isGameStarted = true;
  world.step(10);
  gm->isModeLancer = true;
  // 60 frames make the second; the two extra let the change to the stance take effect before the
  // checks.
  world.step(62);  // one second of approach run, then the stance
  EXPECT_EQ(gm->cameraFollow->target.get(), gm->painterContainer.get());
  EXPECT_TRUE(movement->playerAnimator->getBool("isLancer"));
  EXPECT_FALSE(movement->playerAnimator->getBool("isRun"));
  EXPECT_EQ(&gm->painterColor->transform().parent()->gameObject(), gm->painter.get());
  const glm::vec3 here = at();
  world.step(5);
  // Exact equality: in the stance the runner must not creep forward at all, although the game is
  // still running.
  EXPECT_EQ(at(), here);
}

}  // namespace
}  // namespace qf::test
