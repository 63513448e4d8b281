// Boots the game on the recording device with a data.dat of the given entries.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/task_pool.h"
#include "harness/harness.h"
#include "harness/test_data.h"
#include "platform/math3d.h"

inline int bootWith(harness::GameHarness& h, const std::vector<std::vector<uint8_t>>& entries) {
  h.writeFile("data.dat", harness::buildArchive(entries));
  return h.boot();
}

inline void expectNear(const platform::Vec3& got, const platform::Vec3& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

inline void expectMatrixNear(const platform::Matrix& got, const float (&want)[4][4],
                             float tol = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got.m[r][c], want[r][c], tol) << "row " << r << " column " << c;
}

// A game booted with the minimal data set, its draw log emptied.
class BootedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(bootWith(h, harness::minimalGameEntries()), 1);
    ASSERT_TRUE(h.window.messages.empty()) << h.window.messages[0].text;
    ASSERT_NE(h.graphics.device(), nullptr);
    // Start from an empty pool, without the title the start-up opened.
    killAllTasks();
    h.graphics.clearLog();
  }
  harness::GameHarness h;
};
