/*
 * Keeps the arena's cell maps, turns points into cells and back, and draws the ground blocks with
 * the range overlay. initArenaGrid decides which cells are raised and which are barred; the
 * drawing, the path planning and the flood all read those maps. The overlay shows whatever
 * floodRange left in g_rangeMap, which has to be cleared before a new flood. Two ways of finding a
 * cell exist side by side: getArenaCellIndex takes arbitrary points, the range functions only cell
 * corners.
 */
#include "battle/arena.h"

#include "core/task_slots.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "platform/math3d.h"
#include "render/device.h"
#include "render/primitives.h"
#include "render/resources.h"

uint32_t g_arenaBlocks[ARENA_CELL_COUNT];
uint32_t g_blockedCells[ARENA_CELL_COUNT];
int32_t g_rangeMap[ARENA_CELL_COUNT];

namespace {

// Rows and columns 2 to 15 are the raised ones. Column 2 begins at -18 + 2 * 2 = -14, which is
// where INSIDE_HALF comes from, so these constants must change together.
constexpr int BLOCK_FIRST = 2, BLOCK_LAST = 15;
constexpr float ARENA_HALF = 18.0f;
constexpr float INSIDE_HALF = 14.0f;
constexpr float UNIT_POINT_REACH = 0.25f;
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;

ArenaViewWork* viewWork(TaskSlot* slot) { return taskWork<ArenaViewWork>(slot); }

// Truncation toward zero; false for values no cell can come from (which
// also keeps the conversion defined).
bool truncated(float v, int32_t* out) {
  if (!(v > -1000.0f && v < 1000.0f)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Row and column are checked separately because a column of 18 would otherwise pass as the first
// cell of the next row.
uint32_t cellOf(int32_t row, int32_t column) {
  if (row < 0 || row >= ARENA_SIZE || column < 0 || column >= ARENA_SIZE) return ARENA_NO_CELL;
  return static_cast<uint32_t>(row * ARENA_SIZE + column);
}

// A horizontal quad over the cell whose -x/+z corner is (x, z).
void drawCellTop(float x, float y, float z, uint32_t colour, uint32_t tile) {
  platform::WorldVertex v[4];
  setWorldVertex(&v[0], x, y, z, 0.0f, 0.0f);
  setWorldVertex(&v[1], x + CELL_SIZE, y, z, 1.0f, 0.0f);
  setWorldVertex(&v[2], x + CELL_SIZE, y, z - CELL_SIZE, 1.0f, 1.0f);
  setWorldVertex(&v[3], x, y, z - CELL_SIZE, 0.0f, 1.0f);
  drawWorldQuad(v, colour, tileTexture(tile));
}

// The field cell code under the leader, or 0 when there is none to read.
int8_t cellCodeUnderLeader() {
  float x, z;
  getLeaderPosition(&x, &z);
  int32_t i = cellIndexAt(x, z);
  if (i < 0 || !g_mapCells) return 0;
  return g_mapCells[i];
}

}  // namespace

// Bars everything first and then opens the inner square, so the two maps end as exact opposites: a
// unit may stand only where a block is drawn.
void initArenaGrid() {
  for (int i = 0; i < ARENA_CELL_COUNT; ++i) {
    g_arenaBlocks[i] = 0;
    g_blockedCells[i] = 1;
  }
  for (int r = BLOCK_FIRST; r <= BLOCK_LAST; ++r)
    for (int c = BLOCK_FIRST; c <= BLOCK_LAST; ++c) {
      g_arenaBlocks[r * ARENA_SIZE + c] = 1;
      g_blockedCells[r * ARENA_SIZE + c] = 0;
    }
}

int32_t isInsideArena(float x, float z) {
  return x > -INSIDE_HALF && x < INSIDE_HALF && z > -INSIDE_HALF && z < INSIDE_HALF ? 1 : 0;
}

// Works in place: column 8 and row 10 become x = -1 and z = -3. getArenaCellIndex takes that point
// back to row 10, column 8.
void convertArenaCellToWorld(float* x, float* z) {
  *x = 2.0f * *x - 17.0f;
  *z = 17.0f - 2.0f * *z;
}

// For x = 3 and z = 5, down is 13 and across is 21; halving gives row 6 and column 10, so the cell
// is 6 * 18 + 10 = 118.
uint32_t getArenaCellIndex(float x, float z) {
  int32_t down, across;
  if (!truncated(ARENA_HALF - z, &down) || !truncated(x + ARENA_HALF, &across)) return ARENA_NO_CELL;
  return cellOf(down / 2, across / 2);
}

// The bounds test must stay in front, since it keeps ARENA_NO_CELL from being used as an array
// index.
uint32_t isArenaCellBarred(uint32_t cell) {
  return cell >= ARENA_NO_CELL || g_blockedCells[cell] != 0 ? 1 : 0;
}

void snapToArenaCell(float* outX, float* outZ, float px, float pz) {
  snapToCell(outX, outZ, px, pz, static_cast<float>(ARENA_SIZE), static_cast<float>(ARENA_SIZE));
}

uint32_t createArenaViewTask() {
  TaskSlot* slot = takeTaskSlot(SLOT_ARENA_VIEW);
  if (!slot) return 0;
  startTask(slot, GROUP_ARENA_VIEW, updateArenaView, drawArenaView);
  ArenaViewWork* w = viewWork(slot);
  w->alive = 1;
  if (cellCodeUnderLeader() > 2) {
    w->floorTile = 7;
    w->wallTile = 14;
  } else {
    w->floorTile = 2;
    w->wallTile = 6;
  }
  // Unreached cells are marked -1, but the global array starts out as zeros, which the overlay
  // would draw as reached. Any flood meant to be seen has to come after this.
  clearRangeMap();
  return 1;
}

void updateArenaView(TaskSlot* slot) {
  if (viewWork(slot)->alive == 0) slot->inUse = 0;
}

void drawArenaView(TaskSlot* slot) {
  // The block and overlay vertices are already in world coordinates, so a transform left by an
  // earlier draw would shift them.
  if (g_device) g_device->setTransform(platform::TransformKind::World, platform::matrixIdentity());
  const ArenaViewWork* w = viewWork(slot);
  drawArenaBlocks(w->floorTile, w->wallTile);
  // The overlay is translucent and ignores depth, so it has to follow the blocks it tints.
  drawRangeOverlay();
}

void drawArenaBlocks(uint32_t floorTile, uint32_t wallTile) {
  for (int r = 0; r < ARENA_SIZE; ++r)
    for (int c = 0; c < ARENA_SIZE; ++c)
      if (g_arenaBlocks[r * ARENA_SIZE + c] != 0)
        drawArenaBlock(-ARENA_HALF + CELL_SIZE * static_cast<float>(c), 0.0f,
                       ARENA_HALF - CELL_SIZE * static_cast<float>(r), floorTile, wallTile);
}

void drawArenaBlock(float x, float y, float z, uint32_t floorTile, uint32_t wallTile) {
  drawCellTop(x, y, z, OPAQUE_WHITE, floorTile);
  drawArenaBlockWalls(x, y, z, wallTile);
}

// Every block draws all four walls, whatever its neighbours.
void drawArenaBlockWalls(float x, float y, float z, uint32_t wallTile) {
  drawArenaWallAlongZ(x + CELL_SIZE, y, z, wallTile);
  drawArenaWallAlongZ(x, y, z, wallTile);
  drawArenaWallAlongX(x, y, z, wallTile);
  drawArenaWallAlongX(x, y, z - CELL_SIZE, wallTile);
}

void drawArenaWallAlongZ(float x, float y, float z, uint32_t tile) {
  drawHangingWall(x, z, x, z - CELL_SIZE, y, ARENA_BLOCK_HEIGHT, tile);
}

void drawArenaWallAlongX(float x, float y, float z, uint32_t tile) {
  drawHangingWall(x, z, x + CELL_SIZE, z, y, ARENA_BLOCK_HEIGHT, tile);
}

// Over the blocks and the units alike: the depth test is off around it.
void drawRangeOverlay() {
  setDepthTest(false);
  // A count of 0 is drawn as well: it marks a cell reached with the last step.
  for (int r = 0; r < ARENA_SIZE; ++r)
    for (int c = 0; c < ARENA_SIZE; ++c)
      if (g_rangeMap[r * ARENA_SIZE + c] >= 0)
        drawCellTop(-ARENA_HALF + CELL_SIZE * static_cast<float>(c), RANGE_OVERLAY_Y,
                    ARENA_HALF - CELL_SIZE * static_cast<float>(r), RANGE_OVERLAY_COLOUR,
                    RANGE_OVERLAY_TILE);
  setDepthTest(true);
}

void clearRangeMap() {
  for (int32_t& v : g_rangeMap) v = -1;
}

// Does not clear the map. Counts left from an earlier flood stay visible, and higher ones stop the
// new flood, so call clearRangeMap first when starting afresh.
void floodRangeFrom(const BattleUnit* unit, float x, float z, int32_t steps) {
  float cx, cz;
  snapToArenaCell(&cx, &cz, x, z);
  floodRange(unit, cx, cz, steps);
}

// A cell is entered again when reached with as many steps left or more, so
// each ends with the most steps any path leaves.
void floodRange(const BattleUnit* unit, float x, float z, int32_t steps) {
  if (steps < 0 || isInsideRangeBounds(x, z) == 0) return;
  uint32_t i = getRangeCellIndex(x, z);
  if (i >= ARENA_NO_CELL || g_rangeMap[i] > steps || g_blockedCells[i] == 1) return;
  g_rangeMap[i] = steps;
  floodRange(unit, x + CELL_SIZE, z, steps - 1);
  floodRange(unit, x, z + CELL_SIZE, steps - 1);
  floodRange(unit, x - CELL_SIZE, z, steps - 1);
  floodRange(unit, x, z - CELL_SIZE, steps - 1);
}

// Correct for cell corners only, where both coordinates are even. Division rounds toward zero, so
// x = -1 would give column 9, while getArenaCellIndex puts that point in column 8.
uint32_t getRangeCellIndex(float x, float z) {
  if (isInsideRangeBounds(x, z) == 0) return ARENA_NO_CELL;
  int32_t ix = static_cast<int32_t>(x), iz = static_cast<int32_t>(z);
  return cellOf(9 - iz / 2, ix / 2 + 9);
}

// The bounds are lopsided because a cell is named by its -x/+z corner: the last column starts at x
// = 16 and the last row at z = -16.
uint32_t isInsideRangeBounds(float x, float z) {
  return x >= -18.0f && x <= 16.0f && z >= -16.0f && z <= 18.0f ? 1 : 0;
}

// Pass a cell corner, not a centre: a centre is about 1.41 from its own corner, far beyond the
// 0.25 allowed.
uint32_t isUnitAtPoint(float x, float z) {
  if (!g_taskPool) return 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    // The shared slots may hold other kinds of task, so the group is checked before the work area
    // is read as a unit's position.
    if (!slot->inUse || slot->group != GROUP_BATTLE_UNIT) continue;
    const UnitPosition* u = taskWork<UnitPosition>(slot);
    float cx, cz;
    snapToArenaCell(&cx, &cz, u->x, u->z);
    if (groundDistance(platform::Vec3{cx, 0.0f, cz}, platform::Vec3{x, 0.0f, z}) <= UNIT_POINT_REACH)
      return 1;
  }
  return 0;
}
