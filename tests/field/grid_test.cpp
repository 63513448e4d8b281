/*
 * Checks the arithmetic between world points, headings and map cells, and the cell attributes that
 * decide whether a walker may enter. The Grid tests share a 10 x 6 map spanning x = -10 to 10 and
 * z = 6 down to -6, reloaded before each test, so attribute writes do not carry over. The GridMath
 * tests need no map.
 */
#include <gtest/gtest.h>

#include "field/grid.h"
#include "field_test_util.h"
#include "render/primitives.h"

namespace {

using fieldtest::FieldTest;

// A 10 x 6 map: a ring of raised blocks round soil, water in row 2 column 4.
class Grid : public FieldTest {
 protected:
  // The base SetUp boots the game and has to finish before a map can be loaded.
  void SetUp() override {
    FieldTest::SetUp();
    loadRows({
        "##########",
        "#........#",
        "#...~....#",
        "#........#",
        "#........#",
        "##########",
    });
  }
};

TEST_F(Grid, CellsAndWorldPoints) {
  struct Case {
    float col, row, x, z;
  } cases[] = {{0, 0, -9, 5}, {9, 5, 9, -5}, {4, 2, -1, 1}};
  for (const Case& c : cases) {
    // cellToWorld converts in place: column 4, row 2 becomes x = -10 + 2 * 4 + 1 = -1 and z = 6 -
    // 2 * 2 - 1 = 1, which is cell 24.
    float x = c.col, z = c.row;
    cellToWorld(&x, &z);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(cellIndexAt(x, z), static_cast<int32_t>(c.row) * 10 + static_cast<int32_t>(c.col));
  }
  EXPECT_EQ(cellIndexAt(9, -5), 59);
  EXPECT_EQ(cellIndexAt(-9.9f, 5.9f), 0);
  EXPECT_EQ(cellIndexAt(-8.0f, 5.0f), 1);  // on the edge: the next column
  EXPECT_EQ(cellIndexAt(-1.99f, 1.99f), 24);  // just under 1.0 from a centre
}

TEST_F(Grid, PointsOutsideTheGridReadAsBlockedAndTakeNoWrites) {
  // The far edges x = 10 and z = -6 are already outside. At x = -10.5 the column is -0.25, which
  // plain truncation would turn into 0, and 1e30 does not fit an integer at all.
  const float outside[][2] = {{-10.5f, 0}, {10.0f, 0}, {0, 6.5f}, {0, -6.0f},
                              {25.0f, -1}, {0, 1e30f}, {-1e30f, 0}};
  for (const auto& p : outside) {
    EXPECT_EQ(cellIndexAt(p[0], p[1]), -1) << p[0] << ", " << p[1];
    EXPECT_EQ(cellAttrAt(p[0], p[1]), CELL_BLOCKED);
    setCellAttr(p[0], p[1], CELL_OCCUPIED);
  }
  // Scans the whole array, not just the map's 60 cells, to catch a stray write anywhere in it.
  for (int i = 0; i < MAP_CELLS_MAX; ++i)
    ASSERT_NE(g_cellAttr[i], CELL_OCCUPIED) << i;
  // The leader looking past the edge sees a wall.
  EXPECT_EQ(probeCellAhead(9, -5, 0), CELL_BLOCKED);
  EXPECT_EQ(probeCellAhead(9, -5, 270), CELL_BLOCKED);
}

TEST_F(Grid, StepsAlongTheFourAxisHeadings) {
  struct Case {
    float heading, x, z;
  } cases[] = {{0, 1.5f, 2}, {360, 1.5f, 2}, {-360, 1.5f, 2}, {90, 1, 2.5f}, {89.5f, 1, 2.5f},
               {180, 0.5f, 2}, {-180, 0.5f, 2}, {270, 1, 1.5f}, {-90, 1, 1.5f}, {630, 1, 1.5f},
               {719.6f, 1.5f, 2}, {45, 7, 7}, {89.4f, 7, 7}, {1e30f, 7, 7}};
  for (const Case& c : cases) {
    // Starting at 7 shows when the outputs are left untouched, as for 45. Near misses count as an
    // axis from half a degree: 89.5 steps like 90, 89.4 does not.
    float x = 7, z = 7;
    stepAlongHeading(&x, &z, 1, 2, c.heading, 0.5f);
    EXPECT_EQ(x, c.x) << c.heading;
    EXPECT_EQ(z, c.z) << c.heading;
  }
}

TEST_F(Grid, TryStepMovesOnlyIntoEnterableCells) {
  float x = -3, z = 1;  // column 3, row 2, west of the water
  // A step to -2.75 would still lie in column 3, so the result comes from the neighbouring cell,
  // not from the landing point.
  EXPECT_EQ(tryStep(&x, &z, 0, 0.25f), CELL_WATER);
  EXPECT_EQ(x, -3.0f);
  EXPECT_EQ(tryStep(&x, &z, 180, 0.25f), CELL_FREE);
  EXPECT_EQ(x, -3.25f);
  g_cellAttr[cellIndexAt(-3, 3)] = CELL_OCCUPIED;
  x = -3;
  EXPECT_EQ(tryStep(&x, &z, 90, 0.25f), CELL_OCCUPIED);
  x = -7, z = 3;
  EXPECT_EQ(tryStep(&x, &z, 90, 0.25f), CELL_BLOCKED);
  EXPECT_EQ(z, 3.0f);
}

TEST_F(Grid, SnapsToCellsOnTheMapAndOnTheArena) {
  float x = 0.2f, z = -0.3f;
  snapToCellCentre(&x, &z, 10, 6);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(z, -1.0f);
  x = 0.2f, z = -0.3f;
  snapToCellCentre(&x, &z, 18, 18);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(z, -1.0f);
  // Drift of repeated quarter moves is absorbed.
  x = -3.0f, z = 1.0f;
  for (int i = 0; i < 8; ++i) x += 0.2500001f;
  snapToCellCentre(&x, &z, 10, 6);
  EXPECT_EQ(x, -1.0f);
  // An odd width: centres lie on even x.
  x = 0.9f, z = 0.4f;
  // Nine columns span -9 to 9, so 0.9 falls in column 4, whose centre is -9 + 2 * 4 + 1 = 0.
  snapToCellCentre(&x, &z, 9, 5);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(z, 0.0f);
  float cx, cz;
  // Yields the cell's corner, not its centre at (-9, 5).
  snapToMapCell(&cx, &cz, -9.9f, 5.9f);
  EXPECT_EQ(cx, -10.0f);
  EXPECT_EQ(cz, 6.0f);
  roundPosition(&cx, &cz, 2.5f, -2.5f);
  EXPECT_EQ(cx, 3.0f);
  EXPECT_EQ(cz, -3.0f);
}

TEST(GridMath, HeadingsBetweenPoints) {
  struct Case {
    float x2, z2, want;
  } cases[] = {{-1, 1, 134.99996f}, {1, -1, -45.00004f}, {0, 1, 90},   {0, 0, 270},
               {1, 0, 0},           {-1, 0, 180},        {0, -1, 270}, {-1, -1, 225.00005f}};
  // Results are not folded into 0 to 360: (1, -1) gives about -45 but (0, -1) gives 270.
  // Coinciding points also give 270.
  for (const Case& c : cases)
    EXPECT_NEAR(headingBetween(0, 0, c.x2, c.z2), c.want, 2e-5f) << c.x2 << ", " << c.z2;
  // Diagonals come out slightly off, so they need rounding before an exact comparison.
  EXPECT_EQ(roundHalfAway(headingBetween(0, 0, -1, 1)), 135.0f);
}

TEST(GridMath, DistancesAndStepCounts) {
  // Height is ignored: only 3 and 4 count, giving 5.
  EXPECT_EQ(groundDistance({0, 5, 0}, {3, -2, 4}), 5.0f);
  EXPECT_EQ(vecLength(vecSub({1, 2, 2}, {0, 0, 0})), 3.0f);
  WalkerWork w{};
  w.speed = WALK_SPEED;
  // The count is derived from speed, which must be set first.
  setStepCount(&w);
  EXPECT_EQ(w.subStepsLeft, 8);
  w.speed = DASH_SPEED;
  setStepCount(&w);
  EXPECT_EQ(w.subStepsLeft, 4);
}

}  // namespace
