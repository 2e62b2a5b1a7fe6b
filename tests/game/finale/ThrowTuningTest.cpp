// The painter's mass, drag and collider are scene data tuned so that the throw is worth playing:
// a weak gauge lands before the first gate, a full one at the starting power among the middle
// gates, and more power always reaches at least as far. Prints the table it measures.
#include <cstdio>

#include <gtest/gtest.h>

#include "game/finale/increasePowerBonus.h"
#include "game/generation/LevelWorld.h"

namespace qf::test {
namespace {

// Plays level 3 straight to the throw and releases it with gauge value `p` at power `power`;
// returns the multiplier of the last gate the painter passed once the popup has run.
float multiplierFor(float p, float power) {
  LevelWorld w(3, true);
  w.buildLevel();
  GameManager& gm = *GameManager::instance;
  gm.powerStatBonus = power;
  gm.isGameStarted = true;
  // The gauge is held at p: its own drain and taps are tested elsewhere.
  w.find<increasePowerBonus>()->setEnabled(false);
  for (int frame = 0; frame < 3000 && !GameManager::levelCompleted; ++frame) {
    if (!gm.isBlockPOwer) {
      gm.percentpowerBonus = p;
      gm.powerBonus = p * (power + 3000.0f);
    }
    w.step();
  }
  EXPECT_TRUE(GameManager::levelCompleted) << "p " << p << " power " << power;
  return gm.multi;
}

TEST(ThrowTuning, AFullGaugeAtTheStartingPowerLandsAmongTheMiddleGates) {
  const float gauges[] = {0.4f, 0.6f, 0.8f, 1.0f};
  const float powers[] = {800.0f, 1000.0f, 1400.0f};
  float m[3][4];
  std::printf("gauge   power 800  power 1000  power 1400\n");
  for (int g = 0; g < 4; ++g) {
    for (int p = 0; p < 3; ++p) m[p][g] = multiplierFor(gauges[g], powers[p]);
    std::printf("%.1f     x%-9g x%-10g x%g\n", gauges[g], m[0][g], m[1][g], m[2][g]);
  }
  for (int p = 0; p < 3; ++p)
    for (int g = 1; g < 4; ++g) EXPECT_GE(m[p][g], m[p][g - 1]) << "a fuller gauge never lands shorter";
  for (int g = 0; g < 4; ++g)
    for (int p = 1; p < 3; ++p) EXPECT_GE(m[p][g], m[p - 1][g]) << "more power never lands shorter";
  EXPECT_GE(m[0][3], 2.5f) << "a full gauge at 800 passes the first gates";
  EXPECT_LE(m[0][3], 5.0f) << "and stops before the last ones";
  EXPECT_LT(m[2][3], 10.0f) << "even at 1400 the last gate takes more than a full gauge";
}

}  // namespace
}  // namespace qf::test
