// Sweeps and rays against the shapes a level is made of, checked against the geometry worked out
// by hand: faces of plain and turned boxes (answered exactly), and edges, corners, tilted boxes
// and round targets (left to Bullet's iterative casts, which round a box's edges by its margin).
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/physics/PhysicsServer.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

// How closely a case is answered: exactly (fraction, point and normal to float precision), or by
// Bullet's iterative casts (a millimetre short, a box's edges rounded by its 0.04 margin).
struct Tolerance {
  // Share of the path, not world units: the sweep test compares it with the fraction directly, and
  // the ray test multiplies it by its 10-unit reach. An iterative ray may thus be off by 0.1
  // units, a 4-unit sweep by 0.04.
  float distance;
  // Greatest length of the difference between two unit normals; 0.1 is an angle of nearly 6
  // degrees.
  float normal;
};
constexpr Tolerance kExact{1e-5f, 1e-4f};
constexpr Tolerance kIterative{1e-2f, 0.1f};
constexpr float kPi = 3.14159265f;

const ShapeDesc kUnitBox{.kind = ShapeKind::Box, .halfExtents = {1, 1, 1}};
const ShapeDesc kBall{.kind = ShapeKind::Sphere, .radius = 0.5f};
// Radius 0.5, its segment 0.5 either way of the centre.
const ShapeDesc kUpright{.kind = ShapeKind::Capsule, .radius = 0.5f, .height = 2.0f, .axis = 1};
// Reaches 1 along x but only 0.5 down, so over the unit box's top (y 1) its centre stops at 1.5,
// where kUpright's stops at 2.
const ShapeDesc kLying{.kind = ShapeKind::Capsule, .radius = 0.5f, .height = 2.0f, .axis = 0};
// glm takes w first, so this is no rotation at all.
const glm::quat kNone{1, 0, 0, 0};
const glm::quat kTurned = glm::angleAxis(kPi / 6, glm::vec3(0, 1, 0));  // 30° about the vertical
const glm::quat kTilted = glm::angleAxis(kPi / 4, glm::vec3(0, 0, 1));  // 45° onto an edge
// Outward normal of the turned box's +x face. It must stay below kTurned, since constants in one
// file are initialised in the order they are declared.
const glm::vec3 kTurnedX = kTurned * glm::vec3(1, 0, 0);
const glm::vec3 kTiltedX = kTilted * glm::vec3(1, 0, 0);

struct SweepCase {
  const char* name;
  ShapeDesc mover;
  ShapeDesc target;
  glm::quat targetRotation;
  glm::vec3 from, to;
  bool hits;
  // Share of the way from `from` to `to` at first contact. It and the normal are not read when
  // `hits` is false.
  float fraction;
  // Points out of the target towards the mover.
  glm::vec3 normal;
  Tolerance tolerance;
};

class ShapeSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ShapeSweepTest, StopsWhereTheShapesFirstTouch) {
  const SweepCase& c = GetParam();
  PhysicsServer server;
  const PhysicsBody target = server.createBody({.shape = c.target, .rotation = c.targetRotation, .user = 7});
  // The mover stands in the same server at the start of the sweep, so the check on hit.body also
  // shows that the sweep does not answer with the mover itself. No step or flush comes between
  // creating the bodies and the query.
  const PhysicsBody mover = server.createBody({.shape = c.mover, .kind = BodyKind::Kinematic, .position = c.from});
  BodyHit hit;
  const bool hits = server.sweep(mover, c.from, c.to, hit);
  ASSERT_EQ(hits, c.hits);
  if (!hits) return;
  EXPECT_EQ(hit.body, target);
  EXPECT_EQ(hit.user, 7u);
  EXPECT_NEAR(hit.fraction, c.fraction, c.tolerance.distance);
  EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, c.tolerance.normal) << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
  // The contact lies on the target's surface, under the mover where it stopped.
  const glm::vec3 stop = glm::mix(c.from, c.to, hit.fraction);
  // Measured from the mover's centre, the contact must lie against the normal. In ballOntoTheTop
  // the centre stops at y 1.5 and the top is at y 1, which gives -0.5.
  EXPECT_LT(glm::dot(hit.point - stop, c.normal), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeSweepTest,
    ::testing::Values(
        // Faces: exact.
        SweepCase{"ballOntoTheTop", kBall, kUnitBox, kNone, {0.3f, 3, 0.2f}, {0.3f, -1, 0.2f}, true, 1.5f / 4, {0, 1, 0}, kExact},
        SweepCase{"uprightOntoTheTop", kUpright, kUnitBox, kNone, {0, 4, 0}, {0, 0, 0}, true, 0.5f, {0, 1, 0}, kExact},
        SweepCase{"uprightFallingAndRunning", kUpright, kUnitBox, kNone, {-0.5f, 2.01f, 0}, {-0.3f, 0.34f, 0.2f}, true, 0.01f / 1.67f, {0, 1, 0}, kExact},
        SweepCase{"uprightIntoASide", kUpright, kUnitBox, kNone, {-4, 0.5f, 0}, {0, 0.5f, 0}, true, 2.5f / 4, {-1, 0, 0}, kExact},
        SweepCase{"uprightReachingOverTheTopIntoASide", kUpright, kUnitBox, kNone, {-4, 1.4f, 0}, {0, 1.4f, 0}, true, 2.5f / 4, {-1, 0, 0}, kExact},
        SweepCase{"lyingOntoTheTop", kLying, kUnitBox, kNone, {0, 3, 0}, {0, 0, 0}, true, 1.5f / 3, {0, 1, 0}, kExact},
        SweepCase{"uprightIntoATurnedBox", kUpright, kUnitBox, kTurned, kTurnedX * 4.0f, {0, 0, 0}, true, 2.5f / 4, kTurnedX, kExact},
        SweepCase{"ballIntoATiltedFace", kBall, kUnitBox, kTilted, kTiltedX * 4.0f, {0, 0, 0}, true, 2.5f / 4, kTiltedX, kExact},
        // Passing by: no hit.
        SweepCase{"uprightBeside", kUpright, kUnitBox, kNone, {-4, 0.5f, 1.6f}, {4, 0.5f, 1.6f}, false, 0, {}, kExact},
        SweepCase{"uprightGlidingOverTheTop", kUpright, kUnitBox, kNone, {-4, 2.01f, 0}, {4, 2.01f, 0}, false, 0, {}, kExact},
        SweepCase{"uprightShortOfTheSide", kUpright, kUnitBox, kNone, {-4, 0.5f, 0}, {-1.6f, 0.5f, 0}, false, 0, {}, kExact},
        SweepCase{"uprightLeavingTheTop", kUpright, kUnitBox, kNone, {0, 2, 0}, {0, 4, 0}, false, 0, {}, kExact},
        SweepCase{"ballPastTheCorner", kBall, kUnitBox, kNone, {-4, 1.4f, 1.4f}, {4, 1.4f, 1.4f}, false, 0, {}, kExact},
        // Edges, corners, a capsule askew to the box, round targets: Bullet's.
        SweepCase{"uprightOntoAnEdge", kUpright, kUnitBox, kNone, {1.3f, 4, 0}, {1.3f, 0, 0}, true, 2.1f / 4, {0.6f, 0.8f, 0}, kIterative},
        SweepCase{"uprightIntoASidesTopEdge", kUpright, kUnitBox, kNone, {-4, 1.9f, 0}, {0, 1.9f, 0}, true, 2.7f / 4, {-0.6f, 0.8f, 0}, kIterative},
        SweepCase{"ballOntoACorner", kBall, kUnitBox, kNone, {1.2f, 4, 1.2f}, {1.2f, 0, 1.2f}, true, (4 - 1 - std::sqrt(0.25f - 0.08f)) / 4,
                  glm::normalize(glm::vec3(0.2f, std::sqrt(0.25f - 0.08f), 0.2f)), kIterative},
        SweepCase{"uprightOntoATiltedBoxsRidge", kUpright, kUnitBox, kTilted, {0, 5, 0}, {0, 0, 0}, true, (5 - std::sqrt(2.0f) - 1) / 5, {0, 1, 0}, kIterative},
        SweepCase{"uprightOntoABall", kUpright, kBall, kNone, {0, 4, 0}, {0, 0, 0}, true, 2.5f / 4, {0, 1, 0}, kIterative},
        SweepCase{"boxOntoTheTop", kUnitBox, kUnitBox, kNone, {0.5f, 4, 0}, {0.5f, 0, 0}, true, 2.0f / 4, {0, 1, 0}, kIterative}),
    CaseName{});

struct RayCase {
  const char* name;
  ShapeDesc target;
  glm::quat targetRotation;
  // The direction need not be of unit length; boxAslant's is not.
  glm::vec3 origin, direction;
  bool hits;
  // In world units along the ray, unlike the fraction in SweepCase.
  float distance;
  glm::vec3 normal;
  Tolerance tolerance;
};

class ShapeRayTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(ShapeRayTest, HitsTheSurfaceFacingTheRay) {
  const RayCase& c = GetParam();
  PhysicsServer server;
  const PhysicsBody target = server.createBody({.shape = c.target, .rotation = c.targetRotation});
  BodyHit hit;
  const bool hits = server.rayCast(c.origin, c.direction, 10.0f, 0xFFFFFFFFu, hit);
  ASSERT_EQ(hits, c.hits);
  if (!hits) return;
  EXPECT_EQ(hit.body, target);
  // The hit's fraction is of the 10-unit reach, so both it and its tolerance are scaled to units.
  EXPECT_NEAR(hit.fraction * 10.0f, c.distance, c.tolerance.distance * 10.0f);
  EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0.0f, c.tolerance.distance * 10.0f);
  EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, c.tolerance.normal);
}

// boxAslant covers 2 units in x while rising 0.5, hence 2 * sqrt(1 + 0.0625). The tilted box's
// upper face is the plane y - x = sqrt(2); at x -0.2 the ray from y 5 meets it at sqrt(2) - 0.2,
// after 5.2 - sqrt(2). A ray that starts inside a box, or on its face heading out, hits nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeRayTest,
    ::testing::Values(
        RayCase{"boxFromAbove", kUnitBox, kNone, {0.9f, 5, -0.9f}, {0, -1, 0}, true, 4, {0, 1, 0}, kExact},
        RayCase{"boxAslant", kUnitBox, kNone, {-3, 0, 0.5f}, {1, 0.25f, 0}, true, 2 * std::sqrt(1.0625f), {-1, 0, 0}, kExact},
        RayCase{"turnedBox", kUnitBox, kTurned, kTurnedX * 5.0f, -kTurnedX, true, 4, kTurnedX, kExact},
        RayCase{"tiltedBoxsUpperFace", kUnitBox, kTilted, {-0.2f, 5, 0.3f}, {0, -1, 0}, true, 5.2f - std::sqrt(2.0f), glm::normalize(glm::vec3(-1, 1, 0)), kExact},
        RayCase{"boxPassedBy", kUnitBox, kNone, {1.01f, 5, 0}, {0, -1, 0}, false, 0, {}, kExact},
        RayCase{"boxLeftFromItsFace", kUnitBox, kNone, {0, 1, 0}, {0, 1, 0}, false, 0, {}, kExact},
        RayCase{"boxFromInside", kUnitBox, kNone, {0, 0.5f, 0}, {0, -1, 0}, false, 0, {}, kExact},
        RayCase{"ball", kBall, kNone, {0, 5, 0}, {0, -1, 0}, true, 4.5f, {0, 1, 0}, kIterative},
        RayCase{"uprightCapsulesSide", kUpright, kNone, {5, 0.2f, 0}, {-1, 0, 0}, true, 4.5f, {1, 0, 0}, kIterative}),
    CaseName{});

}  // namespace
}  // namespace qf::test
