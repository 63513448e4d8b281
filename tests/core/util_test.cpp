/*
 * Checks the small helpers: the seeded random numbers, the polar offset, the default settings and
 * the memory and rectangle functions. The generator and the settings are global state, so each
 * test that uses them sets them first.
 */
#include "core/util.h"

#include <gtest/gtest.h>

#include "core/settings.h"

namespace {

TEST(Random, FirstValuesForSeedOne) {
  seedRandom(1);
  // The same sequence as rand in the Microsoft C runtime after srand(1).
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int v : expected) EXPECT_EQ(randomNext(), v);
}

TEST(Random, BelowStaysInRange) {
  seedRandom(777);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(randomBelow(1), 0);
    int v = randomBelow(6);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 6);
  }
  // The remainder of one draw: seed 1 draws 41 first.
  seedRandom(1);
  EXPECT_EQ(randomBelow(10), 1);
}

TEST(PolarOffset, UsesPiAsThreePointOneFour) {
  struct Case {
    float heading, x, z;
  };
  // With pi as 3.14, 180 degrees becomes 3.14 radians, so z is 20 * sin(3.14) = 0.0318 instead of
  // 0. The tolerance is small enough to tell the two apart.
  const Case cases[] = {
      {0.0f, 20.0f, 0.0f},
      {90.0f, 0.0159f, 19.99998f},
      {180.0f, -19.99998f, 0.0318f},
      {270.0f, -0.0478f, -19.99994f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    float x = 99, z = 99;
    polarOffset(&x, &z, 0.0f, 0.0f, c.heading, 20.0f);
    EXPECT_NEAR(x, c.x, 2e-4);
    EXPECT_NEAR(z, c.z, 2e-4);
  }
  float x, z;
  polarOffset(&x, &z, 4.0f, -6.0f, 270.0f, 20.0f);
  EXPECT_NEAR(x, 3.952f, 1e-3);
  EXPECT_NEAR(z, -25.99994f, 1e-4);
}

TEST(Settings, DefaultsAreAllOn) {
  // Cleared first, so a setting that the call leaves out would still read 0.
  g_windowed = g_vsync = g_depth24 = g_effectsOn = g_musicOn = g_battleOption = 0;
  g_prevWindowed = g_prevVsync = g_prevDepth24 = 0;
  setDefaultSettings();
  for (uint32_t v : {g_windowed, g_vsync, g_depth24, g_prevWindowed, g_prevVsync, g_prevDepth24,
                     g_effectsOn, g_musicOn, g_battleOption})
    EXPECT_EQ(v, 1u);
}

TEST(Utilities, SetRectAndZero) {
  float r[4];
  EXPECT_EQ(setRect(r, 1, 2, 3, 4), r);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[3], 4);
  unsigned char b[5] = {1, 2, 3, 4, 5};
  zeroMemory(b, 4);
  EXPECT_EQ(b[3], 0);
  // Only four of the five bytes are cleared, so the last one shows that the length is respected.
  EXPECT_EQ(b[4], 5);
  EXPECT_EQ(absf(-2.5f), 2.5f);
  freeMemory(nullptr);
}

}  // namespace
