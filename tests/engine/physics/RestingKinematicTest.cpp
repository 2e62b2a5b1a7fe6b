// A kinematic body that has not moved for a while sleeps (its box leaves the per-step pair
// search); none of that may show in what triggers report.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace qf::test {
namespace {

constexpr int kLongRest = 200;  // steps: 4 s, well past the rest that puts it to sleep

class RestingKinematicTest : public PhysicsFixture {
 public:
  GameObject& block(const glm::vec3& at) {
    GameObject& o = box("block", at, {1, 1, 1}, false);
    o.addComponent<Rigidbody>().setKinematic(true);
    return o;
  }
};

TEST_F(RestingKinematicTest, ABodyRestingInATriggerStaysOnEveryStepAndLeavesWhenMoved) {
  Recorder& rec = box("volume", {0, 0, 0}, {3, 3, 3}, true).addComponent<Recorder>();
  GameObject& b = block({0, 0, 0});
  step(kLongRest);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(rec.stays, kLongRest);
  b.transform().setPosition({10, 0, 0});
  step(2);
  EXPECT_EQ(rec.exits, 1);
  EXPECT_EQ(rec.stays, kLongRest);
}

// Whatever comes to a body that has rested long, a trigger hears it on the next step.
struct Meeting {
  const char* name;
  std::function<void(RestingKinematicTest&, GameObject& block, GameObject& volume)> meet;
  friend void PrintTo(const Meeting& m, std::ostream* os) { *os << m.name; }
};

class RestingKinematicMeetingTest : public RestingKinematicTest, public ::testing::WithParamInterface<Meeting> {};

TEST_P(RestingKinematicMeetingTest, TheTriggerHearsItAtOnce) {
  GameObject& b = block({0, 0, 0});
  GameObject& volume = box("volume", {20, 0, 0}, {3, 3, 3}, true);
  volume.addComponent<Recorder>();
  step(kLongRest);
  GetParam().meet(*this, b, volume);
  step(1);
  int enters = 0;
  for (const auto& root : scene().rootObjects())
    if (const Recorder* r = root->getComponent<Recorder>()) enters += r->enters;
  EXPECT_EQ(enters, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestingKinematicMeetingTest,
    ::testing::Values(Meeting{"TriggerMovedOntoIt", [](RestingKinematicTest&, GameObject&, GameObject& v) { v.transform().setPosition({0.5f, 0, 0}); }},
                      Meeting{"TriggerMadeOverIt",
                              [](RestingKinematicTest& t, GameObject&, GameObject&) {
                                t.box("new volume", {0, 0.5f, 0}, {3, 3, 3}, true).addComponent<Recorder>();
                              }},
                      Meeting{"ItMovedIntoATrigger", [](RestingKinematicTest&, GameObject& b, GameObject&) { b.transform().setPosition({19, 0, 0}); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qf::test
