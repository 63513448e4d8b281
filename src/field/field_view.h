// The field view task (slot 7): draws the current map from its cell codes
// every frame, block tops with walls toward differing neighbours and an
// animated water surface, then the bottom strip with the party's money.
#pragma once

#include <array>
#include <cstdint>

#include "core/task_pool.h"

inline constexpr int WATER_LEVEL_COUNT = 88;
inline constexpr float WALL_DEPTH = 6.0f;
inline constexpr float RAISED_BLOCK_HEIGHT = 4.0f;
inline constexpr float CELL_VIEW_RADIUS = 4.0f;
inline constexpr int TILE_WATER = 13;

struct FieldViewWork {
  uint32_t alive;
  int32_t waterIndex;  // 0..WATER_LEVEL_COUNT - 1
  float waterLevel;
};

// A triangle wave from -2.0 to -1.0 in steps of 0.1 held four frames each.
extern const std::array<float, WATER_LEVEL_COUNT> g_waterLevels;

struct CellStyle {
  int32_t topTile;
  float height;
  int32_t wallTile;
};
// How a cell code is drawn (water, code 45, draws no block).
CellStyle cellFloorStyle(int8_t code);
int32_t cellWallTexture(int8_t code);

// 1, or 0 when slot 7 is taken.
int createFieldViewTask();
void updateFieldView(TaskSlot* slot);
void drawFieldView(TaskSlot* slot);
float nextWaterLevel(FieldViewWork* work);

void drawMapTiles(float waterLevel);
void drawWaterCell(float x, float level, float z);
void drawWaterQuad(float x, float level, float z);
void drawCellBlock(float x, float z, int32_t row, int32_t column);
void drawTileBlock(float x, float height, float z, int32_t tile);
void drawBlockWalls(float x, float height, float z, int32_t row, int32_t column);
// A wall from (x0, z0) to (x1, z1) hanging `depth` down from `top`, the
// tile stretched over it once.
void drawHangingWall(float x0, float z0, float x1, float z1, float top, float depth, int64_t tile);
// A wall in the plane x = const, across the cell's z span.
void drawWallFacingX(float x, float height, float z, int32_t tile);
// A wall in the plane z = const, across the cell's x span.
void drawWallFacingZ(float x, float height, float z, int32_t tile);
void drawFieldHud();
