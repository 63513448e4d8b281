// The battle arena: 18 x 18 cells of 2.0 centred on the origin, the inner
// 14 x 14 raised as ground blocks and the two outer rings barred. Its cell
// maps, the cell geometry every battle rule uses, the view task that draws
// the blocks (slot 8), and the range map: a small flood over the cells,
// drawn as a translucent overlay.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr int ARENA_SIZE = 18;
inline constexpr int ARENA_CELL_COUNT = ARENA_SIZE * ARENA_SIZE;
// What the cell lookups give for a point off the 18 x 18 grid.
inline constexpr uint32_t ARENA_NO_CELL = ARENA_CELL_COUNT;
inline constexpr float ARENA_BLOCK_HEIGHT = 4.0f;
inline constexpr float RANGE_OVERLAY_Y = 0.2f;
inline constexpr uint32_t RANGE_OVERLAY_COLOUR = 0x78FFFFFF;
inline constexpr int32_t RANGE_OVERLAY_TILE = 19;

// Indexed by cell: row r (from z 18 toward z -18) * 18 + column c (from
// x -18 toward x 18).
extern uint32_t g_arenaBlocks[ARENA_CELL_COUNT];   // 1 where a ground block stands
extern uint32_t g_blockedCells[ARENA_CELL_COUNT];  // 1 where no unit may stand
extern int32_t g_rangeMap[ARENA_CELL_COUNT];       // steps left when flooded, else -1

struct ArenaViewWork {
  uint32_t alive;
  uint32_t floorTile;  // tile texture of the block tops
  uint32_t wallTile;   // tile texture of the block sides
};

// The front of every battle unit's work area: alive, then the position.
struct UnitPosition {
  uint32_t alive;
  float x, y, z;
};

struct BattleUnit;

void initArenaGrid();
// 1 when -14 < x < 14 and -14 < z < 14.
int32_t isInsideArena(float x, float z);
// In: column in x, row in z; out: that cell's centre.
void convertArenaCellToWorld(float* x, float* z);
// The cell holding a point on the arena; ARENA_NO_CELL off the grid.
uint32_t getArenaCellIndex(float x, float z);
// 1 when the cell is barred; every cell off the grid is.
uint32_t isArenaCellBarred(uint32_t cell);
// The -x/+z corner of the arena cell holding the point.
void snapToArenaCell(float* outX, float* outZ, float px, float pz);

// 1, or 0 when slot 8 is taken. Block tiles follow the field cell under the
// leader: codes above 2 give floor 7 and walls 14, others 2 and 6.
uint32_t createArenaViewTask();
void updateArenaView(TaskSlot* slot);
void drawArenaView(TaskSlot* slot);
void drawArenaBlocks(uint32_t floorTile, uint32_t wallTile);
void drawArenaBlock(float x, float y, float z, uint32_t floorTile, uint32_t wallTile);
void drawArenaBlockWalls(float x, float y, float z, uint32_t wallTile);
void drawArenaWallAlongZ(float x, float y, float z, uint32_t tile);
void drawArenaWallAlongX(float x, float y, float z, uint32_t tile);

void drawRangeOverlay();
void clearRangeMap();
// Floods from the corner of the cell holding (x, z); the unit is not used.
void floodRangeFrom(const BattleUnit* unit, float x, float z, int32_t steps);
// From a cell corner: each open cell reached gets the most steps left.
void floodRange(const BattleUnit* unit, float x, float z, int32_t steps);
// The cell of a corner point; ARENA_NO_CELL outside the range bounds.
uint32_t getRangeCellIndex(float x, float z);
// 1 when -18 <= x <= 16 and -16 <= z <= 18 (the grid's corner points).
uint32_t isInsideRangeBounds(float x, float z);
// 1 when a live unit's cell corner lies within 0.25 of (x, z).
uint32_t isUnitAtPoint(float x, float z);
