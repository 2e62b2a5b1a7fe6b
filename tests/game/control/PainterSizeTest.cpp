// The painter's size level, its grow and shrink effects, the speed boost, invulnerability and the
// palette, played through the frame loop.
#include <vector>

#include <gtest/gtest.h>

#include "game/control/GameWorld.h"

namespace game_test {
namespace {

// Drives the game manager directly and reads the results back from transforms, active flags,
// labels and routine state. Each fixture test starts from a loaded world that has already run one
// frame, so the level is 29 and the score is 1 before its body acts. A started routine runs its
// first stretch at once, so a check right after a call sees the effect at t = 0, and later states
// need stepped frames. The boost's decay is measured in separate worlds at chosen frame rates
// through a probe component, while the palette tests need no world.
class PainterSize : public ::testing::Test {
 protected:
  void SetUp() override {
    g.load();
    g.step();  // the first frame's growth to level 29
  }
  float bodyY() { return g.o.painter->transform().localScale().y; }
  float rollerY() { return g.o.painterColor->transform().localScale().y; }
  GameWorld g;
};

TEST_F(PainterSize, FirstFrameGrowsToLevel29WithOneGreenPoint) {
  EXPECT_EQ(g.gm().lvlPainter, 29);
  EXPECT_EQ(g.gm().score, 1);
  // Stops the test when the label is absent, because label(0) and child(0) below would otherwise
  // read an element that is not there.
  ASSERT_EQ(g.labelCount(), 1u);
  const qf::Text& label = g.label(0);
  EXPECT_EQ(label.text(), "+1");
  EXPECT_EQ(label.color, qf::Color::fromBytes(36, 255, 0));
  const glm::vec3 p = g.o.canvasPanel->child(0).transform().position();
  EXPECT_EQ(p, kPointLabelPlace + glm::vec3(30.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(bodyY(), 0.57f);
  EXPECT_FLOAT_EQ(rollerY(), 0.54f);
  // x and z of both scales are left alone.
  EXPECT_EQ(g.o.painterColor->transform().localScale().x, 0.9f);
  EXPECT_EQ(g.o.painterColor->transform().localScale().z, 0.9f);
  // The score label catches up in the next frame (the manager steps before the gauge).
  g.step();
  EXPECT_EQ(g.o.scoreText->text(), "1");
}

TEST_F(PainterSize, RescaleFollowsTheLevelWithoutBounds) {
  struct Row {
    int level;
    float body, roller;
  };
  // Both heights are linear in the level: 0.43 + 0.005 * (level - 1) for the body and 0.03 less
  // for the roller. Level 85 gives 0.43 + 0.42 = 0.85 and 0.82. Level -14 gives 0.43 - 0.075 =
  // 0.355, which shows that nothing clamps the level from below.
  for (const Row& r : {Row{1, 0.43f, 0.4f}, Row{29, 0.57f, 0.54f}, Row{85, 0.85f, 0.82f}, Row{100, 0.925f, 0.895f},
                       Row{-14, 0.355f, 0.325f}}) {
    g.gm().lvlPainter = r.level;
    g.gm().painterScale(false);
    EXPECT_FLOAT_EQ(bodyY(), r.body) << "level " << r.level;
    EXPECT_FLOAT_EQ(rollerY(), r.roller) << "level " << r.level;
  }
}

// The first argument picks growth or shrinking, the second whether the level counts it. Score and
// point label follow growth alone: the uncounted growth leaves level 29 but adds a point, and the
// counted shrink takes a level but no point.
TEST_F(PainterSize, UncountedGrowthStillScoresAndCountedShrinkDoesNot) {
  const std::size_t labels = g.labelCount();
  g.gm().increaserOrDecreasePainter(true, false);
  EXPECT_EQ(g.gm().lvlPainter, 29);
  EXPECT_EQ(g.gm().score, 2);
  EXPECT_EQ(g.labelCount(), labels + 1);

  g.gm().increaserOrDecreasePainter(false, true);
  EXPECT_EQ(g.gm().lvlPainter, 28);
  EXPECT_EQ(g.gm().score, 2);
  EXPECT_EQ(g.labelCount(), labels + 1);
  EXPECT_FLOAT_EQ(bodyY(), 0.43f + 0.005f * 27);
}

TEST_F(PainterSize, GrowEffectSlidesTheEndPiecesOutwardThenHidesThem) {
  // Let the first frame's effect finish.
  g.step(20);
  ASSERT_FALSE(g.o.left->activeSelf());
  g.gm().increaserOrDecreasePainter(true, false);  // outside a frame: dt of the last frame
  // The first stretch ran at once with t = 0.
  EXPECT_TRUE(g.o.left->activeSelf());
  EXPECT_TRUE(g.o.right->activeSelf());
  EXPECT_EQ(g.o.left->transform().localScale(), glm::vec3(1.15f, 0.5f, 1.15f));
  EXPECT_EQ(g.o.left->transform().localPosition(), glm::vec3(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(g.o.right->transform().localPosition(), glm::vec3(0.0f, -0.5f, 0.0f));

  const float dt = qf::test::TestWorld::kDt;
  // The call above already ran the stretch for t = 0, so the first stepped frame shows one
  // increment, dt / 0.17.
  float t = dt / 0.17f;
  int frames = 0;
  // t is summed up frame by frame in the same way as the effect does it, not computed as frames *
  // dt, because the comparisons below are exact and a different rounding would fail them.
  while (t <= 1.0f) {
    g.step();
    ++frames;
    // The height falls from 0.5 to 0 while the distance from the centre rises from 0.5 to 1, so
    // the two always add up to 1. At t = 0.5 the height is 0.25 and the left piece sits at 0.75.
    const float h = 0.5f - 0.5f * t;
    ASSERT_EQ(g.o.left->transform().localScale(), glm::vec3(1.15f, h, 1.15f));
    ASSERT_EQ(g.o.left->transform().localPosition(), glm::vec3(0.0f, 1.0f - h, 0.0f));
    ASSERT_EQ(g.o.right->transform().localPosition(), glm::vec3(0.0f, -(1.0f - h), 0.0f));
    EXPECT_TRUE(g.o.painterMesh->enabled());
    t += dt / 0.17f;
  }
  // At the last drawn t of about 0.98 the pieces still show. They are hidden only in the following
  // frame, when t has passed 1.
  EXPECT_TRUE(g.o.left->activeSelf());
  g.step();
  EXPECT_FALSE(g.o.left->activeSelf());
  EXPECT_FALSE(g.o.right->activeSelf());
  EXPECT_EQ(frames, 10);  // 0.17 s at 60 fps: t runs 0, 0.098, ..., 0.98
}

TEST_F(PainterSize, ShrinkEffectHidesTheBodyUntilItEnds) {
  // Lets the first frame's grow effect run out. Its end hides the end pieces, which would
  // otherwise happen in the middle of the shrink effect tested here.
  g.step(20);
  g.gm().increaserOrDecreasePainter(false, true);
  EXPECT_FALSE(g.o.painterMesh->enabled());
  EXPECT_TRUE(g.o.left->activeSelf());
  // Shrinking runs the other way from growth: the pieces start at full distance 1 with height 0.1
  // and move inward, so five frames later they lie between 0.9 and 1.
  EXPECT_EQ(g.o.left->transform().localPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(g.o.right->transform().localPosition(), glm::vec3(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(g.o.left->transform().localScale(), glm::vec3(1.15f, 0.1f, 1.15f));
  g.step(5);
  const glm::vec3 mid = g.o.left->transform().localPosition();
  EXPECT_LT(mid.y, 1.0f);
  EXPECT_GT(mid.y, 0.9f);
  EXPECT_FALSE(g.o.painterMesh->enabled());
  g.step(10);  // 0.2 s is 12 frames
  EXPECT_FALSE(g.o.left->activeSelf());
  EXPECT_TRUE(g.o.painterMesh->enabled());
}

// The effects share the end pieces without counting their users. The grow effect starts 3 frames
// earlier and is over 12 frames after its start, when the shrink effect has run only 9 of its 12
// frames. The pieces vanish then and stay hidden, while the body waits for the shrink effect's own
// end.
TEST_F(PainterSize, FirstFinishingEffectHidesTheEndPiecesForAll) {
  g.step(20);
  g.gm().increaserOrDecreasePainter(true, false);  // 0.17 s
  g.step(3);
  g.gm().increaserOrDecreasePainter(false, false);  // 0.2 s, ends later
  g.step(9);                                         // the grow effect has ended
  EXPECT_FALSE(g.o.left->activeSelf());
  EXPECT_FALSE(g.o.painterMesh->enabled());  // the shrink effect still runs
  g.step(5);
  EXPECT_FALSE(g.o.left->activeSelf());
  EXPECT_TRUE(g.o.painterMesh->enabled());
}

// ---- speed boost ----------------------------------------------------------------------------

// Starts the boost from its update in a chosen frame, as a colour wall does, and records
// bonusSpeed after every frame's routines.
struct BoostProbe : qf::Behaviour {
  std::uint64_t startFrame = 0;
  std::vector<std::pair<std::uint64_t, float>> values;
  void update() override {
    // Lets the boost start in exactly one frame. The frame number must lie ahead when it is set,
    // or the boost never starts.
    if (engine().time().frameCount != startFrame) return;
    GameManager& gm = *GameManager::instance;
    // The old routine is stopped before its handle is overwritten. Otherwise it could no longer be
    // stopped through the handle, and two boosts would write bonusSpeed at once.
    gm.stopRoutine(gm.currentSpeedCoroutine);
    gm.currentSpeedCoroutine = gm.startRoutine(gm.goBonusSpeed());
  }
  void lateUpdate() override { values.emplace_back(engine().time().frameCount, GameManager::instance->bonusSpeed); }
};

// Frames of decay, counting the first frame after the 4 s wait (which subtracts t = 0) up to
// and including the frame that reaches 0.
int decayFrames(int fps) {
  const float dt = 1.0f / static_cast<float>(fps);
  GameWorld g;
  g.load();
  BoostProbe& probe = g.w.scene().createObject("probe").addComponent<BoostProbe>();
  probe.startFrame = 5;
  // Runs 6 s past the start frame: 4 s of holding and 2 s of decay, which is enough to reach 0 at
  // both tested rates but too short for the routine to end.
  g.step(5 + 6 * fps, dt);
  const std::uint64_t resumeFrame = probe.startFrame + static_cast<std::uint64_t>(4 * fps);
  std::uint64_t zeroFrame = 0;
  for (const auto& [frame, v] : probe.values) {
    // The resume frame still belongs to the plateau, since it subtracts t = 0. The first visible
    // drop comes one frame later.
    if (frame >= probe.startFrame && frame <= resumeFrame) {
      EXPECT_EQ(v, 5.0f) << "frame " << frame;
    }
    if (frame == resumeFrame + 1) {
      EXPECT_LT(v, 5.0f);
    }
    // Keeps only the first frame at 0, as the value stays there for the rest of the recording.
    if (frame > resumeFrame && v == 0.0f && zeroFrame == 0) zeroFrame = frame;
    if (frame > resumeFrame && zeroFrame == 0) {
      EXPECT_GT(v, 0.0f) << "frame " << frame;
    }
  }
  // The routine keeps running at 0 until t passes 1 (4 s after the wait), then ends with 0.
  GameManager& gm = g.gm();
  EXPECT_TRUE(g.w.engine.routines().isRunning(gm.currentSpeedCoroutine));
  g.step(3 * fps, dt);
  EXPECT_FALSE(g.w.engine.routines().isRunning(gm.currentSpeedCoroutine));
  EXPECT_EQ(gm.bonusSpeed, 0.0f);
  // The added 1 counts the resume frame itself.
  return static_cast<int>(zeroFrame - resumeFrame) + 1;
}

// Each frame subtracts t, which grows by 1 / (4 * fps), so the loss after k frames is k * (k + 1)
// / (8 * fps). At 60 fps it passes 5 at k = 49 (2450 / 480), at 30 fps at k = 35 (1260 / 240); the
// resume frame makes that 50 and 36. In time that is about 0.8 s against 1.2 s, so changing the
// frame rate changes the boost's length.
TEST(SpeedBoost, HoldsTheMaximumFourSecondsThenDecaysDependingOnTheFrameRate) {
  EXPECT_EQ(decayFrames(60), 50);
  EXPECT_EQ(decayFrames(30), 36);
}

TEST_F(PainterSize, StoppedBoostKeepsItsValueUntilTheNextOne) {
  GameManager& gm = g.gm();
  gm.currentSpeedCoroutine = gm.startRoutine(gm.goBonusSpeed());
  // The hold takes 240 of these frames, so about 20 frames of decay remain and the speed is a
  // little above 4.
  g.step(260);  // into the decay
  const float partway = gm.bonusSpeed;
  ASSERT_LT(partway, 5.0f);
  ASSERT_GT(partway, 0.0f);
  gm.stopRoutine(gm.currentSpeedCoroutine);
  g.step(30);
  EXPECT_EQ(gm.bonusSpeed, partway);
  gm.currentSpeedCoroutine = gm.startRoutine(gm.goBonusSpeed());
  EXPECT_EQ(gm.bonusSpeed, 5.0f);
}

// ---- invulnerability ----------------------------------------------------------------------

TEST_F(PainterSize, InvulnerabilityLastsAFifthOfASecondAndIsNotExtended) {
  GameManager& gm = g.gm();
  gm.goStartInvulnerable();
  EXPECT_TRUE(gm.isInvulnarable);
  g.step(6);
  gm.goStartInvulnerable();  // already invulnerable: starts nothing
  // Twelve frames after the first start the state must be over. Had the second call restarted the
  // time at frame 6, it would last until frame 18.
  g.step(6);                 // 0.2 s after the first start
  EXPECT_FALSE(gm.isInvulnarable);
  g.step(6);
  EXPECT_FALSE(gm.isInvulnarable);
}

// ---- palette ------------------------------------------------------------------------------

TEST(Palette, DefaultsByTypeAndOrangeLooksViolet) {
  const GameManager gm;
  EXPECT_EQ(gm.wallColorOf(ColorWallType::GREEN), qf::Color::fromBytes(90, 255, 0));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::GREEN), qf::Color::fromBytes(147, 208, 34));
  EXPECT_EQ(gm.wallColorOf(ColorWallType::RED), qf::Color::fromBytes(255, 31, 90));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::RED), qf::Color::fromBytes(216, 46, 50));
  EXPECT_EQ(gm.wallColorOf(ColorWallType::BLUE), qf::Color::fromBytes(0, 214, 255));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::BLUE), qf::Color::fromBytes(0, 129, 255));
  EXPECT_EQ(gm.wallColorOf(ColorWallType::YELLOW), qf::Color::fromBytes(255, 196, 0));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::YELLOW), qf::Color::fromBytes(255, 196, 0));
  EXPECT_EQ(gm.wallColorOf(ColorWallType::PINK), qf::Color::fromBytes(255, 74, 222));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::PINK), qf::Color::fromBytes(255, 57, 239));
  EXPECT_EQ(gm.wallColorOf(ColorWallType::VIOLET), qf::Color::fromBytes(156, 59, 255));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::VIOLET), qf::Color::fromBytes(151, 0, 255));
  // Orange has no colours of its own and shares both of violet's.
  EXPECT_EQ(gm.wallColorOf(ColorWallType::ORANGE), gm.wallColorOf(ColorWallType::VIOLET));
  EXPECT_EQ(gm.painterColorOf(ColorWallType::ORANGE), gm.painterColorOf(ColorWallType::VIOLET));
  EXPECT_EQ(gm.wallColorOf(ColorWallType::GREEN).a, 1.0f);
}

TEST(Palette, DrawOrderIsNotTheEnumOrder) {
  const ColorWallType expected[] = {ColorWallType::GREEN, ColorWallType::YELLOW, ColorWallType::BLUE,
                                    ColorWallType::RED,   ColorWallType::PINK,   ColorWallType::VIOLET,
                                    ColorWallType::ORANGE};
  // Draw indices run from 0 to 6 and must not be cast to the enum: yellow is drawn at index 1 but
  // has the enum value 3.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(colorOfDrawIndex(i), expected[i]) << i;
  EXPECT_EQ(colorWallTypeName(ColorWallType::YELLOW), "YELLOW");
  EXPECT_EQ(static_cast<int>(ColorWallType::YELLOW), 3);
}

}  // namespace
}  // namespace game_test
