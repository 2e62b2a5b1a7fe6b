// World-pose math: the written-out matrices against the plain 4x4 products, the inverse used by
// setPosition on well-shaped, sheared and flattened parent chains, and the one-walk pose read.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/CaseName.h"

namespace qf {
namespace {

struct Level {
  glm::vec3 position;
  float degrees;  // about `axis`
  glm::vec3 axis;
  glm::vec3 scale;
};

struct ChainCase {
  const char* name;
  std::vector<Level> levels;  // root first; the last one is the parent of the object under test
  float tolerance = 1e-4f;    // relative, for the round trips
};

// The local-to-world matrix as the straightforward full products give it.
glm::mat4 referenceWorld(const Transform& t) {
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                          glm::scale(glm::mat4(1.0f), t.localScale());
  return t.parent() ? referenceWorld(*t.parent()) * local : local;
}

glm::quat referenceRotation(const Transform& t) {
  glm::quat q = t.localRotation();
  for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
  return q;
}

std::string str(const glm::vec3& v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_LE(glm::length(actual - expected), tolerance) << str(actual) << " vs " << str(expected);
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class ChainTest : public ::testing::TestWithParam<ChainCase> {
 protected:
  // Builds the chain with a turned, non-uniformly scaled object under it and returns that object.
  GameObject& build() {
    GameObject* parent = nullptr;
    for (const Level& l : GetParam().levels) {
      GameObject& o = scene.createObject("level", parent);
      o.transform().setLocalPose(l.position, glm::angleAxis(glm::radians(l.degrees), glm::normalize(l.axis)), l.scale);
      parent = &o;
    }
    GameObject& leaf = scene.createObject("leaf", parent);
    leaf.transform().setLocalPose({0.25f, -1.5f, 2.0f}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)),
                                  {1.5f, 0.5f, 3.0f});
    return leaf;
  }

  Scene scene{"t"};
};

TEST_P(ChainTest, MatricesHoldTheValuesOfTheFullProducts) {
  GameObject& leaf = build();
  for (const Transform* t = &leaf.transform(); t; t = t->parent()) {
    const glm::mat4& m = t->localToWorld();
    const glm::mat4 expected = referenceWorld(*t);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_EQ(m[c][r], expected[c][r]) << "column " << c << " row " << r;
    EXPECT_EQ(glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3]), glm::vec4(0, 0, 0, 1)) << "affine bottom row";
    EXPECT_EQ(t->rotation(), referenceRotation(*t));
  }
}

TEST_P(ChainTest, WorldPoseIsPositionRotationAndLossyScaleInOneRead) {
  Transform& t = build().transform();
  const Transform::WorldPose pose = t.worldPose();
  EXPECT_EQ(pose.position, t.position());
  EXPECT_EQ(pose.rotation, t.rotation());
  EXPECT_EQ(pose.scale, t.lossyScale());
}

TEST_P(ChainTest, SetPositionReachesTheWorldPoint) {
  Transform& t = build().transform();
  const Transform& parent = *t.parent();
  const float tolerance = GetParam().tolerance;
  for (const glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(3, -7, 12.5f), glm::vec3(-40, 2, 0.1f)}) {
    t.setPosition(world);
    expectNear(t.position(), world, tolerance * (1.0f + glm::length(world)));
    const glm::vec3 viaFullInverse(glm::inverse(referenceWorld(parent)) * glm::vec4(world, 1.0f));
    expectNear(t.localPosition(), viaFullInverse, 1e-4f * (1.0f + glm::length(viaFullInverse)));
    expectNear(parent.transformPoint(parent.inverseTransformPoint(world)), world, tolerance * (1.0f + glm::length(world)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ChainTest,
    ::testing::Values(
        ChainCase{"unturnedContainers", {{{0, 0, 0}, 0, {0, 1, 0}, {1, 1, 1}}, {{2, 0, 35}, 0, {0, 1, 0}, {1.1f, 1, 1.1f}}}},
        ChainCase{"nonUniformScaleUnderATurnedParent",
                  {{{1, 2, 3}, 30, {1, 1, 0}, {1, 2, 3}}, {{-2, 0.5f, 4}, 70, {0, 0, 1}, {0.5f, 4, 1}}}},
        ChainCase{"negativeScales", {{{0, 5, 0}, 120, {0.3f, -1, 0.2f}, {-1, 2, 0.5f}}, {{1, 1, 1}, 0, {0, 1, 0}, {2, -3, 1}}}},
        // A flat-ish parent above a turned level shears the space: the inverse is taken level by
        // level. Squeezed 10,000 to 1, the way back to the world keeps fewer digits.
        ChainCase{"nearlyFlatParentAboveATurnedLevel",
                  {{{0, 1, 0}, 0, {0, 1, 0}, {1, 1e-4f, 1}}, {{0, 2, 0}, 45, {1, 0, 0}, {1, 1, 1}}},
                  1e-3f},
        ChainCase{"deepMixedChain",
                  {{{0, 0, 0}, 0, {0, 1, 0}, {1, 1, 1}},
                   {{0, 0.6f, 1.5f}, 90, {0, 0, 1}, {0.4f, 1.2f, 0.4f}},
                   {{3, 0, -1}, 0, {0, 1, 0}, {2, 2, 2}},
                   {{0, -1, 0}, 42, {1, 0, 0}, {1, 0.3f, 1}}}}),
    qf::test::CaseName{});

// A zero scale flattens an axis: no local position reaches a point off the flat space. The old
// full inverse gave NaN on every axis; now the point is taken at 0 along the flattened axis, so
// the object lands on the projection of the point and nothing turns NaN.
struct FlatCase {
  const char* name;
  std::vector<Level> levels;
  glm::vec3 target;
  glm::vec3 expectedWorld;
};

void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.name; }

class FlatParentTest : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatParentTest, SetPositionLandsOnTheProjectionWithoutNaN) {
  const FlatCase& c = GetParam();
  Scene s("t");
  GameObject* parent = nullptr;
  for (const Level& l : c.levels) {
    GameObject& o = s.createObject("level", parent);
    o.transform().setLocalPose(l.position, glm::angleAxis(glm::radians(l.degrees), glm::normalize(l.axis)), l.scale);
    parent = &o;
  }
  GameObject& leaf = s.createObject("leaf", parent);
  leaf.transform().setLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)));
  leaf.transform().setPosition(c.target);
  ASSERT_TRUE(finite(leaf.transform().localPosition())) << str(leaf.transform().localPosition());
  expectNear(leaf.transform().position(), c.expectedWorld, 1e-4f);
  EXPECT_TRUE(finite(parent->transform().inverseTransformPoint(c.target)));

  // Keeping the world pose while moving under the flat chain goes through the same inverse.
  GameObject& other = s.createObject("other");
  other.transform().setLocalPosition(c.target);
  other.transform().setParent(&parent->transform());
  EXPECT_TRUE(finite(other.transform().localPosition())) << str(other.transform().localPosition());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatParentTest,
    ::testing::Values(
        // Turned about y, so the flattened axis stays the world's y.
        FlatCase{"parentFlatInY", {{{1, 2, 3}, 30, {0, 1, 0}, {2, 0, 1}}}, {4, 5, 6}, {4, 2, 6}},
        FlatCase{"parentFlatEverywhere", {{{1, 2, 3}, 30, {0, 1, 0}, {0, 0, 0}}}, {4, 5, 6}, {1, 2, 3}},
        // The parent's own scale is fine, but its world space is flat: products below a turned
        // zero scale leave rounding dust, not an exact zero determinant. The flat axis is the
        // top level's y, turned 30 degrees about z.
        FlatCase{"turnedLevelUnderAFlatOne",
                 {{{0, 0, 0}, 30, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 0}, 45, {1, 1, 0}, {1, 1, 1}}},
                 {4, 5, 6},
                 {5.1650635f, 2.9820508f, 6}}),
    qf::test::CaseName{});

struct CountingObserver : TransformObserver {
  void transformChanged(Transform&) override { ++calls; }
  int calls = 0;
};

TEST(WorldPose, ReadingItLetsTheNextChangeBeHeard) {
  // A top-level object: position() alone reads the local value and leaves the pose dirty.
  Scene s("t");
  Transform& t = s.createObject("o").transform();
  CountingObserver observer;
  t.setObserver(&observer);
  (void)t.worldPose();
  const std::uint32_t v = t.version();
  t.setLocalPosition({1, 0, 0});
  t.setLocalPosition({2, 0, 0});
  EXPECT_EQ(observer.calls, 1) << "one call per read, however many changes follow";
  EXPECT_EQ(t.version(), v + 1);
  EXPECT_EQ(t.worldPose().position, glm::vec3(2, 0, 0));
  t.setLocalScale({3, 3, 3});
  EXPECT_EQ(observer.calls, 2);
  t.setObserver(nullptr);
}

TEST(WorldPose, SettingTheValuesItHoldsIsNoChange) {
  Scene s("t");
  GameObject& parent = s.createObject("parent");
  Transform& t = s.createObject("child", &parent).transform();
  t.setLocalPose({1, 2, 3}, glm::angleAxis(0.5f, glm::vec3(0, 1, 0)), {2, 2, 2});
  CountingObserver observer;
  t.setObserver(&observer);
  (void)t.worldPose();
  const std::uint32_t v = t.version();
  t.setLocalPosition(t.localPosition());
  t.setLocalRotation(t.localRotation());
  t.setLocalScale(t.localScale());
  t.setLocalPose(t.localPosition(), t.localRotation(), t.localScale());
  t.setPosition(t.position());
  EXPECT_EQ(t.version(), v);
  EXPECT_EQ(observer.calls, 0);
  parent.transform().setLocalPosition({0, 1, 0});  // a real change still reaches the child
  EXPECT_EQ(t.version(), v + 1);
  EXPECT_EQ(observer.calls, 1);
  t.setObserver(nullptr);
}

}  // namespace
}  // namespace qf
