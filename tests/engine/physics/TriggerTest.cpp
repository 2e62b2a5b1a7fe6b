/*
 * Moves boxes, characters and falling bodies through trigger colliders one fixed step at a time
 * and checks which enter, stay and exit calls each side gets. A test places still colliders with
 * box and moving ones with kinematicMover, adds Recorder components, advances time with step or
 * engine.step, then reads the counters or a Log shared by several recorders, which keeps the order
 * of calls across objects. Breaker and Thrower act from inside onTriggerEnter to disturb the
 * dispatch while it runs. Counts follow fixed steps, and the step that finds an overlap gives both
 * an enter and a stay.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

using Log = std::vector<std::string>;

// A kinematic box that the test moves by its transform, like the painter carried by the runner.
GameObject& kinematicMover(PhysicsFixture& f, Scene& s, const glm::vec3& at, const glm::vec3& size) {
  GameObject& o = s.createObject("mover");
  o.transform().setPosition(at);
  o.addComponent<BoxCollider>().setSize(size);
  auto& rb = o.addComponent<Rigidbody>();
  // The body makes this box a moving side, since two static colliders never pair. Kinematic keeps
  // gravity off it, so it stays just where the test puts it.
  rb.setKinematic(true);
  (void)f;
  return o;
}

class TriggerTest : public PhysicsFixture {};

TEST_F(TriggerTest, EnterOnceStayOnEveryStepOfTheOverlapThenExit) {
  GameObject& tile = box("tile", {0, 0, 0}, {1, 1, 1}, true);
  auto& tileLog = tile.addComponent<Recorder>();
  GameObject& mover = kinematicMover(*this, scene(), {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto& moverLog = mover.addComponent<Recorder>();

  // Steps of 0.3 along x: the boxes overlap while |x| < 0.75, at x = -0.6 .. 0.6 (5 steps).
  for (int k = 1; k <= 20; ++k) {
    // Worked out from k instead of added up, so rounding does not pile up. The half widths make
    // 0.5 + 0.25 = 0.75: k = 7 gives -0.9, still apart, k = 8 gives -0.6, the entry, and k = 13
    // gives 0.9, the exit.
    mover.transform().setPosition({-3.0f + 0.3f * static_cast<float>(k), 0, 0});
    step();
    if (k == 7) {
      EXPECT_EQ(tileLog.enters, 0) << "no contact before x = -0.6";
    }
    if (k == 8) {
      EXPECT_EQ(tileLog.enters, 1);
      EXPECT_EQ(tileLog.stays, 1) << "the entry step counts as a stay step";
    }
  }
  for (Recorder* r : {&tileLog, &moverLog}) {
    EXPECT_EQ(r->enters, 1);
    EXPECT_EQ(r->stays, 5);
    EXPECT_EQ(r->exits, 1);
  }
}

TEST_F(TriggerTest, StayCountsFixedStepsNotFrames) {
  GameObject& tile = box("tile", {0, 0, 0}, {2, 1, 2}, true);
  auto& rec = tile.addComponent<Recorder>();
  kinematicMover(*this, scene(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  // 1/30 s frames: some frames run two fixed steps, some one; 1 s is 50 steps whatever the
  // frame rate.
  for (int i = 0; i < 30; ++i) engine.step(1.0f / 30.0f);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(rec.stays, static_cast<int>(engine.time().fixedStepCount));
  EXPECT_EQ(rec.stays, 50);
}

TEST_F(TriggerTest, TwoStaticCollidersNeverPair) {
  GameObject& a = box("a", {0, 0, 0}, {1, 1, 1}, true);
  // Overlaps the first box from the start, centres 0.2 apart at width 1, so only the lack of a
  // moving side prevents a pair.
  GameObject& b = box("b", {0.2f, 0, 0}, {1, 1, 1}, false);
  GameObject& c = box("c", {5, 0, 0}, {1, 1, 1}, true);
  auto& ra = a.addComponent<Recorder>();
  auto& rb = b.addComponent<Recorder>();
  auto& rc = c.addComponent<Recorder>();
  step(3);
  // A static trigger moved onto another one does not pair either.
  c.transform().setPosition({0, 0.1f, 0});
  step(3);
  for (Recorder* r : {&ra, &rb, &rc}) EXPECT_EQ(r->enters + r->stays + r->exits, 0);
}

TEST_F(TriggerTest, LayersThatDoNotMeetMakeNoPairsUntilTheyMeetAgain) {
  GameObject& tile = box("tile", {0, 0, 0}, {1, 1, 1}, true);
  tile.setLayer(8);
  auto& tileLog = tile.addComponent<Recorder>();
  GameObject& mover = kinematicMover(*this, scene(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  GameObject& roller = kinematicMover(*this, scene(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  roller.setLayer(10);
  auto& moverLog = mover.addComponent<Recorder>();
  auto& rollerLog = roller.addComponent<Recorder>();
  // The mask lists the layers that layer 8 meets: here just 10, the roller's. The mover is left on
  // layer 0 and so loses the tile.
  physics.setLayerCollisions(8, 1u << 10);
  EXPECT_FALSE(physics.layersCollide(0, 8));
  EXPECT_FALSE(physics.layersCollide(8, 0)) << "the other way round follows";
  EXPECT_TRUE(physics.layersCollide(10, 8));
  EXPECT_TRUE(physics.layersCollide(0, 10)) << "other layers keep meeting";

  step(3);
  EXPECT_EQ(moverLog.stays, 0);
  EXPECT_EQ(rollerLog.stays, 3);
  EXPECT_EQ(tileLog.stays, 3);

  // Meeting again, the overlap is found at the next step; parted again, it ends with an exit.
  physics.setLayerCollisions(8, kAllLayers);
  step();
  EXPECT_EQ(moverLog.enters, 1);
  physics.setLayerCollisions(8, 1u << 10);
  step();
  EXPECT_EQ(moverLog.exits, 1);
  // The step that reports the exit adds no stay, so the single one is from the step of the entry.
  EXPECT_EQ(moverLog.stays, 1);
  EXPECT_EQ(rollerLog.exits, 0);
  physics.setLayerCollisions(8, kAllLayers);
}

TEST_F(TriggerTest, BothSidesAreCalledWithTheOtherColliderInCreationOrder) {
  Log log;
  box("first", {0, 0, 0}, {1, 1, 1}, true).addComponent<Recorder>(&log);
  box("second", {0.5f, 0, 0}, {1, 1, 1}, true).addComponent<Recorder>(&log);
  GameObject& mover = kinematicMover(*this, scene(), {0.25f, 0, 0}, {0.5f, 0.5f, 0.5f});
  mover.addComponent<Recorder>(&log);
  step();
  // Pairs come in the order their triggers were made, and each is finished before the next: enter
  // on both sides, then stay on both. The two triggers overlap each other as well but are both
  // static, so no line names them together.
  const Log expected = {"first enter mover", "mover enter first", "first stay mover", "mover stay first",
                        "second enter mover", "mover enter second", "second stay mover", "mover stay second"};
  EXPECT_EQ(log, expected);
}

TEST_F(TriggerTest, DeactivationRemovesAndActivationAddsTheCollider) {
  GameObject& tile = box("tile", {0, 0, 0}, {1, 1, 1}, true);
  auto& rec = tile.addComponent<Recorder>();
  kinematicMover(*this, scene(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  step(2);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(physics.colliderCount(), 2u);

  tile.setActive(false);
  step(3);
  EXPECT_EQ(physics.colliderCount(), 1u);
  EXPECT_EQ(rec.stays, 2) << "an inactive trigger gets nothing";
  auto hit = physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject.get(), scene().find("mover")) << "the ray passes where the tile was";

  tile.setActive(true);
  step();
  EXPECT_EQ(rec.enters, 2) << "back in the world, the overlap starts again";
}

// Destroys (or deactivates) an object from inside a trigger callback.
class Breaker : public Behaviour {
 public:
  Breaker(GameObject* victim, bool deactivate) : victim_(victim), deactivate_(deactivate) {}
  void onTriggerEnter(Collider&) override {
    if (deactivate_) {
      victim_->setActive(false);
    } else {
      gameObject().scene().destroy(*victim_);
    }
  }

 private:
  // Not owned, and may be the breaker's own object. It is followed at each enter, so it must exist
  // for as long as enters can arrive.
  GameObject* victim_;
  bool deactivate_;
};

// destroyMover picks the victim in both modes: {"deactivateMover", true, true} switches the mover
// off and destroys nothing.
struct BreakCase {
  const char* name;
  bool destroyMover;  // else the tile itself
  bool deactivate;    // else destroy
};

class TriggerBreakTest : public PhysicsFixture, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(TriggerBreakTest, AColliderRemovedInsideACallbackGetsNothingMore) {
  const BreakCase& c = GetParam();
  Log log;
  GameObject& tile = box("tile", {0, 0, 0}, {1, 1, 1}, true);
  GameObject& mover = kinematicMover(*this, scene(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  GameObject& victim = c.destroyMover ? mover : tile;
  // Added before the recorder so that the break comes first; the other way round the recorder
  // would already have logged "tile enter mover".
  tile.addComponent<Breaker>(&victim, c.deactivate);
  tile.addComponent<Recorder>(&log);
  mover.addComponent<Recorder>(&log);
  // A second tile the mover also overlaps: its pair is untouched by the first one's break.
  box("other", {0.3f, 0, 0}, {1, 1, 1}, true).addComponent<Recorder>(&log);

  // Two fixed steps in one frame: the destroyed object is still in the scene for the second.
  engine.step(2.0f * Time::fixedDeltaTime);
  step(3);
  if (c.destroyMover) {
    // The mover was half of both pairs, so the second tile logs nothing either. The message is
    // evaluated only on failure, when the log has a front.
    EXPECT_TRUE(log.empty()) << log.front();
  } else {
    for (const std::string& line : log) EXPECT_EQ(line.find("tile"), std::string::npos) << line;
    // The loop above passes on an empty log, and front() needs at least one line, so the test
    // stops here if there is none.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "other enter mover");
    EXPECT_EQ(std::count(log.begin(), log.end(), "other stay mover"), 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "mover stay other"), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerBreakTest,
                         ::testing::Values(BreakCase{"destroyMover", true, false}, BreakCase{"destroyTile", false, false},
                                           BreakCase{"deactivateMover", true, true}, BreakCase{"deactivateTile", false, true}),
                         qf::test::CaseName{});

class Thrower : public Behaviour {
 public:
  void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(TriggerTest, AnExceptionInOneCallbackDoesNotStopTheOthers) {
  GameObject& tile = box("tile", {0, 0, 0}, {1, 1, 1}, true);
  // Comes before the recorder, so the throw happens while the recorder's own enter is still to be
  // delivered.
  tile.addComponent<Thrower>();
  auto& rec = tile.addComponent<Recorder>();
  kinematicMover(*this, scene(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  step(2);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(rec.stays, 2);
}

TEST_F(TriggerTest, ChildCollidersOfABodyAndCharactersAreMovingSides) {
  Log log;
  box("gate", {0, 0, 10}, {4, 4, 1}, true).addComponent<Recorder>(&log);
  // A trigger box on a child of a character, as the runner's box that sets off gates.
  GameObject& runner = scene().createObject("runner");
  runner.addComponent<CharacterController>();
  box("greenBox", {0, 0, 0}, {1, 1, 1}, true, &runner).addComponent<Recorder>(&log);
  step();
  EXPECT_TRUE(log.empty());

  // The gate fills z = 9.5 to 10.5, so 10 along z brings the capsule and the child box into it
  // together. No Rigidbody is added to the runner; its controller alone makes both of them moving
  // sides.
  runner.getComponent<CharacterController>()->move({0, 0, 10});
  step();
  EXPECT_NE(std::find(log.begin(), log.end(), "gate enter greenBox"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "gate enter runner"), log.end()) << "the capsule itself takes part";
  EXPECT_NE(std::find(log.begin(), log.end(), "greenBox enter gate"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "greenBox enter runner"), log.end()) << "a body never pairs with its own parts";
}

TEST_F(TriggerTest, ReparentingUnderABodyMakesAColliderMove) {
  GameObject& zone = box("zone", {0, 0, 5}, {2, 2, 2}, true);
  auto& rec = zone.addComponent<Recorder>();
  // Held at y = 10, far above the zone's top at 1, so its own box never adds an enter to the
  // count.
  GameObject& carrier = kinematicMover(*this, scene(), {0, 10, 0}, {0.5f, 0.5f, 0.5f});
  GameObject& loose = box("loose", {0, 0, 0}, {1, 1, 1}, true);
  step();
  // Static: moved into the zone by hand, it still pairs with nothing.
  loose.transform().setPosition({0, 0, 5});
  step();
  EXPECT_EQ(rec.enters, 0);
  // Under the carrier it moves with it, and counts as a moving side.
  loose.transform().setParent(&carrier.transform(), true);
  step();
  EXPECT_EQ(rec.enters, 1);
  // The child keeps its offset and goes from z = 5 to 25, out of the zone that ends at 6.
  carrier.transform().setPosition({0, 10, 20});
  step();
  EXPECT_EQ(rec.exits, 1);
  // Taken out again, it is static once more.
  loose.transform().setParent(nullptr, true);
  loose.transform().setPosition({0, 0, 5});
  step(2);
  EXPECT_EQ(rec.enters, 1);
}

TEST_F(TriggerTest, AFallingSimulatedBodyEntersATriggerBelowIt) {
  GameObject& zone = box("zone", {0, 0, 0}, {4, 1, 4}, true);
  auto& rec = zone.addComponent<Recorder>();
  GameObject& ball = scene().createObject("ball");
  ball.transform().setPosition({0, 3, 0});
  ball.addComponent<SphereCollider>();
  ball.addComponent<Rigidbody>();
  // 60 steps are 1.2 s, time enough to drop from y = 3 past the zone's underside at -0.5. With no
  // setKinematic call the body is moved by the simulation.
  step(60);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_GT(rec.stays, 0);
  EXPECT_EQ(rec.exits, 1) << "it fell through the trigger";
  EXPECT_LT(ball.transform().position().y, -1.0f);
}

}  // namespace
}  // namespace qf::test
