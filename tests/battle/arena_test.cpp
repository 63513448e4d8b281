/*
 * Checks the arena's grid from its arithmetic up to what is drawn. World points become cell
 * indices, the border is barred, a flood from one cell writes the steps left into g_rangeMap, and
 * the view task draws the blocks and then that map over them. The grid, the map and the task pool
 * are globals shared by all tests, so each fixture resets what it uses first. Creating the view
 * clears the map, so a test must fill the map after that.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "battle/arena.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_test_util.h"
#include "field/walkers.h"
#include "render/resources.h"

namespace {

using fieldtest::FieldTest;

// Stands in for a task's callbacks where only the slot's data matters.
void idle(TaskSlot*) {}

int cell(int column, int row) { return row * ARENA_SIZE + column; }

TEST(ArenaGeometry, CellIndicesCornersAndCentres) {
  struct Case {
    float x, z;
    uint32_t want;
  };
  // Cells are 2 wide and the grid spans -18 to 18, with row 0 at the highest z. For (-1, -3) the
  // column is 17 / 2 = 8 and the row 21 / 2 = 10, so the index is 10 * 18 + 8 = 188.
  const Case cases[] = {
      {0.0f, 0.0f, 171},  {-17.0f, 17.0f, 0},    {17.0f, -17.0f, 323}, {-1.0f, -3.0f, 188},
      {18.5f, 0.0f, ARENA_NO_CELL}, {0.0f, -18.5f, ARENA_NO_CELL}, {0.0f, 1e9f, ARENA_NO_CELL},
  };
  for (const Case& c : cases) EXPECT_EQ(getArenaCellIndex(c.x, c.z), c.want) << c.x << "," << c.z;

  float x, z;
  // Snapping gives the corner of the cell, with the lowest x and highest z, while
  // convertArenaCellToWorld gives its centre. The two differ by (1, -1) and must not be mixed.
  snapToArenaCell(&x, &z, 0.5f, -0.5f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(z, 0.0f);
  x = 8.0f;
  z = 10.0f;
  convertArenaCellToWorld(&x, &z);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(z, -3.0f);

  // The square units are drawn in is open on its edges.
  EXPECT_EQ(isInsideArena(13.9f, -13.9f), 1);
  EXPECT_EQ(isInsideArena(14.0f, 0.0f), 0);
  EXPECT_EQ(isInsideArena(0.0f, -14.0f), 0);

  // Range cells are looked up by their corners, which run from -18 to 16 in x, so 18 is already a
  // nineteenth column.
  EXPECT_EQ(getRangeCellIndex(-18.0f, 18.0f), 0u);
  EXPECT_EQ(getRangeCellIndex(16.0f, -16.0f), 323u);
  EXPECT_EQ(getRangeCellIndex(18.0f, 0.0f), ARENA_NO_CELL);
}

TEST(ArenaGeometry, TheInnerFourteenSquareIsOpenAndTheBorderBarred) {
  initArenaGrid();
  int blocks = 0;
  for (int r = 0; r < ARENA_SIZE; ++r)
    for (int c = 0; c < ARENA_SIZE; ++c) {
      bool inner = r >= 2 && r <= 15 && c >= 2 && c <= 15;
      EXPECT_EQ(g_arenaBlocks[cell(c, r)], inner ? 1u : 0u);
      EXPECT_EQ(g_blockedCells[cell(c, r)], inner ? 0u : 1u);
      blocks += inner ? 1 : 0;
    }
  EXPECT_EQ(blocks, 196);
  EXPECT_EQ(isArenaCellBarred(static_cast<uint32_t>(cell(2, 2))), 0u);
  EXPECT_EQ(isArenaCellBarred(static_cast<uint32_t>(cell(1, 2))), 1u);
  // A point off the grid counts as barred, so callers need no check of their own before asking.
  EXPECT_EQ(isArenaCellBarred(ARENA_NO_CELL), 1u);
}

class RangeMap : public ::testing::Test {
 protected:
  void SetUp() override {
    initArenaGrid();
    clearRangeMap();
  }
  static std::vector<int> flooded() {
    std::vector<int> cells;
    for (int i = 0; i < ARENA_CELL_COUNT; ++i)
      if (g_rangeMap[i] >= 0) cells.push_back(i);
    return cells;
  }
  // The centre of arena cell (column, row).
  static void floodAt(int column, int row, int steps) {
    float x = static_cast<float>(column), z = static_cast<float>(row);
    convertArenaCellToWorld(&x, &z);
    floodRangeFrom(nullptr, x, z, steps);
  }
};

TEST_F(RangeMap, FourStepsInTheOpenMakeADiamond) {
  floodAt(8, 8, 4);
  // A diamond of radius 4 holds 1 + 4 * (1 + 2 + 3 + 4) = 41 cells.
  EXPECT_EQ(flooded().size(), 41u);
  for (int r = 0; r < ARENA_SIZE; ++r)
    for (int c = 0; c < ARENA_SIZE; ++c) {
      int d = std::abs(c - 8) + std::abs(r - 8);
      EXPECT_EQ(g_rangeMap[cell(c, r)], d <= 4 ? 4 - d : -1) << c << "," << r;
    }
}

TEST_F(RangeMap, TheFloodStaysOffTheBorderAndGoesRoundBlockedCells) {
  floodAt(2, 2, 4);
  for (int i : flooded()) EXPECT_EQ(g_blockedCells[i], 0u) << i;
  // From the corner block only two directions are open, which leaves 5 + 4 + 3 + 2 + 1 cells.
  EXPECT_EQ(flooded().size(), 15u);  // the quarter of the diamond on the blocks

  clearRangeMap();
  g_blockedCells[cell(9, 8)] = 1;
  floodAt(8, 8, 4);
  EXPECT_EQ(g_rangeMap[cell(9, 8)], -1);
  // Two steps straight ahead, four round the blocked cell.
  EXPECT_EQ(g_rangeMap[cell(10, 8)], 0);
  EXPECT_EQ(g_rangeMap[cell(9, 7)], 2);

  clearRangeMap();
  // A negative step count marks nothing, not even the starting cell.
  floodAt(8, 8, -1);
  EXPECT_TRUE(flooded().empty());
}

class ArenaView : public FieldTest {
 protected:
  // Leaves the leader standing on a field cell of the given code.
  void standOnCode(int8_t code) {
    // Called several times in one test, so the previous view and party must go first, or their
    // slots would still be taken.
    killAllTasks();
    loadRows({"...", "...", "..."});
    float x = 1.0f, z = 1.0f;
    cellToWorld(&x, &z);
    g_mapCells[cellIndexAt(x, z)] = code;
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 0.0f, SPAWN_IDLE), 1);
  }
  static ArenaViewWork* view() { return taskWork<ArenaViewWork>(&g_taskPool[SLOT_ARENA_VIEW]); }
};

TEST_F(ArenaView, TheFieldCellUnderTheLeaderPicksTheTiles) {
  struct Case {
    int8_t code;
    uint32_t floor, wall;
  };
  for (const Case& c : {Case{0, 2, 6}, Case{2, 2, 6}, Case{3, 7, 14}, Case{17, 7, 14},
                        Case{-3, 2, 6}}) {
    SCOPED_TRACE(c.code);
    standOnCode(c.code);
    // A leftover mark, to show that creating the view wipes the range of an earlier turn.
    g_rangeMap[5] = 2;
    ASSERT_EQ(createArenaViewTask(), 1u);
    // The view has one fixed slot, so a second request is refused while the first one lives.
    EXPECT_EQ(createArenaViewTask(), 0u);
    EXPECT_EQ(g_taskPool[SLOT_ARENA_VIEW].group, GROUP_ARENA_VIEW);
    EXPECT_EQ(view()->floorTile, c.floor);
    EXPECT_EQ(view()->wallTile, c.wall);
    EXPECT_EQ(g_rangeMap[5], -1);
  }
}

TEST_F(ArenaView, DrawsEveryBlockWithFourWallsThenTheRangeOverTheDepth) {
  standOnCode(1);
  initArenaGrid();
  ASSERT_EQ(createArenaViewTask(), 1u);
  g_rangeMap[cell(3, 4)] = 0;
  g_rangeMap[cell(0, 0)] = 1;  // the overlay follows the map, barred or not
  // Drops earlier draws, so that the counts and positions below belong to a single frame.
  h.graphics.clearLog();
  h.step(1);
  std::vector<platform::RecordedDraw> world;
  for (const platform::RecordedDraw& d : h.graphics.draws)
    if (d.kind == platform::DrawKind::World) world.push_back(d);
  // 196 blocks with a top and four walls each make 980 draws, which puts the two overlay cells at
  // 980 and 981.
  ASSERT_EQ(world.size(), 196u * 5u + 2u);
  // The first block is cell (2, 2): its top, then walls at x + 2, x, z, z - 2.
  const platform::RecordedDraw& top = world[0];
  EXPECT_EQ(top.texture, g_tileTextures[2]);
  EXPECT_EQ(top.world[0].x, -14.0f);
  EXPECT_EQ(top.world[0].z, 14.0f);
  EXPECT_EQ(top.world[2].x, -12.0f);
  EXPECT_EQ(top.world[2].z, 12.0f);
  EXPECT_EQ(top.world[0].diffuse, 0xFFFFFFFFu);
  EXPECT_TRUE(top.depthTest);
  const float wallX[] = {-12.0f, -14.0f, -14.0f, -14.0f};
  const float wallZ[] = {14.0f, 14.0f, 14.0f, 12.0f};
  for (int k = 0; k < 4; ++k) {
    const platform::RecordedDraw& wall = world[static_cast<size_t>(1 + k)];
    EXPECT_EQ(wall.texture, g_tileTextures[6]);
    EXPECT_EQ(wall.world[0].x, wallX[k]);
    EXPECT_EQ(wall.world[0].z, wallZ[k]);
    EXPECT_EQ(wall.world[2].y, -4.0f);
  }
  // The overlay in cell order: (0, 0) first, then (3, 4).
  const platform::RecordedDraw& a = world[980];
  const platform::RecordedDraw& b = world[981];
  EXPECT_EQ(a.world[0].x, -18.0f);
  EXPECT_EQ(a.world[0].z, 18.0f);
  // Corner of cell (3, 4): -18 + 2 * 3 = -12 and 18 - 2 * 4 = 10.
  EXPECT_EQ(b.world[0].x, -12.0f);
  EXPECT_EQ(b.world[0].z, 10.0f);
  for (const platform::RecordedDraw* d : {&a, &b}) {
    EXPECT_EQ(d->world[0].y, 0.2f);
    EXPECT_EQ(d->world[0].diffuse, 0x78FFFFFFu);
    EXPECT_EQ(d->texture, g_tileTextures[19]);
    EXPECT_FALSE(d->depthTest);
  }
  // The overlay is drawn without the depth test, which must be back on for whatever is drawn next.
  EXPECT_TRUE(h.graphics.device()->depthTest);
  // Clearing the flag only asks the task to end; its slot is freed in the next frame.
  view()->alive = 0;
  h.step(1);
  EXPECT_EQ(g_taskPool[SLOT_ARENA_VIEW].inUse, 0u);
}

TEST_F(ArenaView, AUnitStandsAtTheCornerOfItsCell) {
  auto placeUnit = [](uint32_t group, float x, float z) {
    TaskSlot* s = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
    startTask(s, group, idle, idle);
    UnitPosition* u = taskWork<UnitPosition>(s);
    u->alive = 1;
    u->x = x;
    u->y = 0.15f;
    u->z = z;
  };
  placeUnit(GROUP_BATTLE_UNIT, -1.0f, -3.0f);  // cell (8, 10), corner (-2, -2)
  placeUnit(GROUP_FLOOR_TRIGGER, 5.0f, 5.0f);  // not a unit
  EXPECT_EQ(isUnitAtPoint(-2.0f, -2.0f), 1u);
  // The match allows 0.25 of difference on an axis, and 0.3 is too far.
  EXPECT_EQ(isUnitAtPoint(-2.25f, -2.0f), 1u);
  EXPECT_EQ(isUnitAtPoint(-2.3f, -2.0f), 0u);
  // (4, 6) is the corner of the trigger's cell, so only its group keeps it from being taken for a
  // unit.
  EXPECT_EQ(isUnitAtPoint(4.0f, 6.0f), 0u);
}

}  // namespace
