// Transforms, re-parenting, activation and find-by-tag.
#include <glm/gtc/epsilon.hpp>
#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                          << b.y << "," << b.z;
}

TEST(Transform, WorldPoseFollowsTheParentChain) {
  Scene s("t");
  GameObject& p = s.createObject("p");
  GameObject& c = s.createObject("c", &p);
  p.transform().setLocalPosition({1, 0, 0});
  p.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  p.transform().setLocalScale({2, 2, 2});
  c.transform().setLocalPosition({0, 0, 1});
  expectNear(c.transform().position(), {3, 0, 0});  // +z turned to +x, doubled
  expectNear(c.transform().forward(), {1, 0, 0});
  p.transform().setLocalPosition({0, 5, 0});  // a change of the parent reaches the cached child
  expectNear(c.transform().position(), {2, 5, 0});
  c.transform().translate({0, 0, 1});  // own frame: forward is world +x
  expectNear(c.transform().position(), {3, 5, 0});  // a direction, not scaled by the parent
}

TEST(Transform, ReparentKeepsTheWorldPose) {
  Scene s("t");
  GameObject& a = s.createObject("a");
  GameObject& b = s.createObject("b");
  GameObject& c = s.createObject("c", &a);
  a.transform().setLocalPosition({1, 2, 3});
  b.transform().setLocalPosition({-4, 0, 10});
  b.transform().setLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
  b.transform().setLocalScale({2, 1, 1});
  c.transform().setLocalPosition({0, 1, 0});
  const glm::vec3 before = c.transform().position();
  const glm::quat rotBefore = c.transform().rotation();
  c.transform().setParent(&b.transform());
  expectNear(c.transform().position(), before);
  EXPECT_NEAR(glm::dot(c.transform().rotation(), rotBefore), 1.0f, 1e-5f);
  EXPECT_EQ(c.parent(), &b);
  EXPECT_EQ(a.childCount(), 0u);
  c.transform().setParent(nullptr);
  expectNear(c.transform().position(), before);
  EXPECT_EQ(c.parent(), nullptr);
  // Without keeping the pose the local values stay.
  c.transform().setLocalPosition({0, 0, 0});
  c.transform().setParent(&a.transform(), false);
  expectNear(c.transform().position(), {1, 2, 3});
}

TEST(Transform, FindByPath) {
  Scene s("t");
  GameObject& canvas = s.createObject("Canvas");
  GameObject& panel = s.createObject("panelScore2", &canvas);
  EXPECT_EQ(s.find("Canvas/panelScore2"), &panel);
  EXPECT_EQ(s.find("Canvas/missing"), nullptr);
  EXPECT_EQ(canvas.transform().find("panelScore2"), &panel.transform());
}

TEST(Hierarchy, RemovingChildrenKeepsTheOrderOfTheRest) {
  test::TestWorld w;
  Ref<GameObject> parent;
  w.load([&](Scene& s) {
    GameObject& p = s.createObject("p");
    parent = p;
    for (int i = 0; i < 6; ++i) s.createObject(std::to_string(i), &p);
  });
  w.scene().destroy(parent->child(0));
  w.scene().destroy(parent->child(3));
  w.step();
  std::string names;
  for (GameObject& c : parent->children()) names += c.name();
  EXPECT_EQ(names, "1245");
  EXPECT_EQ(parent->child(2).name(), "4");
}

TEST(Hierarchy, FindWithTagSkipsInactiveObjectsAndKeepsCreationOrder) {
  test::TestWorld w;
  w.load([](Scene&) {});
  Scene& s = w.scene();
  GameObject& hidden = s.createObject("hidden");
  hidden.setTag("Arrive");
  hidden.setActive(false);
  GameObject& holder = s.createObject("holder");
  GameObject& underInactive = s.createObject("under", &holder);
  underInactive.setTag("Arrive");
  holder.setActive(false);
  GameObject& visible = s.createObject("visible");
  visible.setTag("Arrive");
  EXPECT_EQ(s.findWithTag("Arrive"), &visible);
  holder.setActive(true);
  EXPECT_EQ(s.findWithTag("Arrive"), &underInactive);
  hidden.setActive(true);
  EXPECT_EQ(s.findWithTag("Arrive"), &hidden);
  EXPECT_EQ(s.findAllWithTag("Arrive"), (std::vector<GameObject*>{&hidden, &underInactive, &visible}));
  // A later re-tag slots in by creation order, not by the time of tagging.
  GameObject& newest = s.createObject("newest");
  newest.setTag("Arrive");
  hidden.setTag("Other");
  hidden.setTag("Arrive");
  EXPECT_EQ(s.findAllWithTag("Arrive").front(), &hidden);
  EXPECT_EQ(s.findWithTag("Nothing"), nullptr);
}

TEST(Hierarchy, ActivationPropagatesAndRespectsOwnSwitches) {
  Scene s("t");
  GameObject& a = s.createObject("a");
  GameObject& b = s.createObject("b", &a);
  GameObject& c = s.createObject("c", &b);
  c.setActive(false);
  a.setActive(false);
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_TRUE(b.activeSelf());
  a.setActive(true);
  EXPECT_TRUE(b.activeInHierarchy());
  EXPECT_FALSE(c.activeInHierarchy());  // its own switch is still off
}

}  // namespace
}  // namespace qf
