// Curves sampled at their keys, between them and outside them, for each interpolation.
#include <gtest/gtest.h>

#include "engine/anim/AnimClip.h"

namespace qf {
namespace {

// Checks curve sampling and clip duration on plain values, with no engine or scene. scalarCurve
// gives the scalar cases and the duration test one shape, 1 to 0 to 4, over segments of 0.5 s and
// 1 s, so the blend fraction has to be worked out per segment.
AnimCurve scalarCurve(AnimInterpolation interp) {
  AnimCurve c;
  c.property = AnimProperty::Alpha;
  c.interpolation = interp;
  c.keys = {{.time = 0.0f, .value = 1.0f}, {.time = 0.5f, .value = 0.0f}, {.time = 1.5f, .value = 4.0f}};
  return c;
}

TEST(ClipSampling, ScalarCurveAtAndBetweenKeys) {
  struct Case {
    AnimInterpolation interp;
    float t;
    float expected;
  };
  // For example, Linear at 1.0 is (1.0 - 0.5) / 1.0 = 0.5 of the way from 0 to 4, giving 2. Step
  // keeps the earlier key's value until the next key's time is reached.
  const Case cases[] = {
      {AnimInterpolation::Linear, -1.0f, 1.0f},   // before the first key: held
      {AnimInterpolation::Linear, 0.0f, 1.0f},
      {AnimInterpolation::Linear, 0.25f, 0.5f},
      {AnimInterpolation::Linear, 0.5f, 0.0f},    // exactly on a key
      {AnimInterpolation::Linear, 1.0f, 2.0f},
      {AnimInterpolation::Linear, 1.5f, 4.0f},
      {AnimInterpolation::Linear, 9.0f, 4.0f},    // after the last key: held
      {AnimInterpolation::Step, 0.49f, 1.0f},
      {AnimInterpolation::Step, 0.5f, 0.0f},
      {AnimInterpolation::Step, 1.49f, 0.0f},
      {AnimInterpolation::Smooth, 0.125f, 1.0f - 0.15625f},  // smoothstep(0.25) = 0.15625
      {AnimInterpolation::Smooth, 1.0f, 2.0f},               // halfway is halfway
  };
  for (const Case& c : cases) {
    const AnimCurve curve = scalarCurve(c.interp);
    EXPECT_NEAR(curve.sample(c.t).x, c.expected, 1e-6f) << "interp " << int(c.interp) << " t " << c.t;
  }
}

TEST(ClipSampling, VectorsColoursAndActivation) {
  AnimCurve pos;
  pos.property = AnimProperty::Position;
  pos.keys = {{.time = 1.0f, .vector = {0, 0, 0}}, {.time = 2.0f, .vector = {2, -4, 8}}};
  // The fraction counts from the first key: (1.25 - 1) / 1 = 0.25. No interpolation is set, and x
  // = 0.5 shows the default is linear; smoothstep would give 0.3125.
  EXPECT_EQ(glm::vec3(pos.sample(1.25f)), glm::vec3(0.5f, -1.0f, 2.0f));

  AnimCurve col;
  col.property = AnimProperty::Color;
  col.keys = {{.time = 0.0f, .color = {1, 0, 0, 1}}, {.time = 1.0f, .color = {0, 0, 1, 0}}};
  EXPECT_EQ(col.sample(0.5f), glm::vec4(0.5f, 0.0f, 0.5f, 0.5f));

  // Activation never blends: it switches at the key.
  AnimCurve act;
  act.property = AnimProperty::Active;
  act.keys = {{.time = 0.0f, .value = 0.0f}, {.time = 1.0f, .value = 1.0f}};
  EXPECT_EQ(act.sample(0.99f).x, 0.0f);
  EXPECT_EQ(act.sample(1.0f).x, 1.0f);

  // A curve without keys samples to zero instead of reading a missing key.
  EXPECT_EQ(AnimCurve{}.sample(0.3f), glm::vec4(0.0f));
}

TEST(ClipSampling, LengthDefaultsToTheLastKeyOrEvent) {
  AnimClip clip;
  EXPECT_EQ(clip.duration(), 0.0f);
  clip.curves.push_back(scalarCurve(AnimInterpolation::Linear));
  EXPECT_EQ(clip.duration(), 1.5f);
  clip.events.push_back({.time = 2.0f, .operation = "x"});
  EXPECT_EQ(clip.duration(), 2.0f);
  // An explicit length wins even when it is shorter than the last key (1.5 s) and the last event
  // (2 s).
  clip.length = 0.75f;
  EXPECT_EQ(clip.duration(), 0.75f);
}

}  // namespace
}  // namespace qf
