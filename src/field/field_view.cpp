/*
 * Draws the loaded map as world-space quads worked out afresh each frame from g_mapCells. The
 * update moves the water level one frame on and leaves it in the task's work area, where the draw
 * picks it up. Drawing first narrows the grid to the cells the camera can reach, then makes one
 * pass for water surfaces and one for blocks with their walls, and puts the HUD and name plate on
 * top. A cell's code alone decides its tiles and height, through a table built at compile time.
 */
#include "field/field_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/task_slots.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/name_plate.h"
#include "platform/math3d.h"
#include "core/util.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/digits.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "state/party.h"

namespace {

// Index / 4 gives k from 0 to 21, and the smaller of k and 21 - k is the number of 0.1 steps above
// -2.0. Indices 40 to 47 have k = 10 and 11, both 10 steps, so the crest at -1.0 lasts eight
// frames, as does the trough across the wrap.
constexpr std::array<float, WATER_LEVEL_COUNT> makeWaterLevels() {
  std::array<float, WATER_LEVEL_COUNT> t{};
  for (int i = 0; i < WATER_LEVEL_COUNT; ++i) {
    int k = i / 4;
    int step = k < 21 - k ? k : 21 - k;
    t[static_cast<size_t>(i)] = -2.0f + 0.1f * static_cast<float>(step);
  }
  return t;
}

constexpr uint32_t QUAD_COLOUR = 0xFFFFFFFF;
constexpr float UI_SHEET_SIZE = 2048.0f;

FieldViewWork* viewWork(TaskSlot* slot) { return taskWork<FieldViewWork>(slot); }

// A horizontal quad over the cell whose -x/+z corner is (x, z).
void drawFlatQuad(float x, float y, float z, int32_t tile) {
  platform::WorldVertex v[4];
  setWorldVertex(&v[0], x, y, z, 0.0f, 0.0f);
  setWorldVertex(&v[1], x + CELL_SIZE, y, z, 1.0f, 0.0f);
  setWorldVertex(&v[2], x + CELL_SIZE, y, z - CELL_SIZE, 1.0f, 1.0f);
  setWorldVertex(&v[3], x, y, z - CELL_SIZE, 0.0f, 1.0f);
  drawWorldQuad(v, QUAD_COLOUR, tileTexture(tile));
}

// Has no bounds check: callers keep row and column inside the grid, and drawMapTiles asks hasMap
// first.
int8_t cellCode(int32_t row, int32_t column) { return g_mapCells[row * g_mapWidth + column]; }

// The product is taken in 64 bits so that large dimensions cannot overflow and slip under the
// limit.
bool hasMap() {
  return g_mapCells && g_mapWidth > 0 && g_mapHeight > 0 &&
         static_cast<int64_t>(g_mapWidth) * g_mapHeight <= MAP_CELLS_MAX;
}

}  // namespace

const std::array<float, WATER_LEVEL_COUNT> g_waterLevels = makeWaterLevels();

namespace {

// Codes 15 to 18 are the raised ones, and 16 to 18 differ just in their walls. A code without a
// case, negative ones included, becomes flat tile 7.
constexpr CellStyle styleOfCode(int8_t code) {
  switch (code) {
    case 0: return {0, 0.0f, 5};
    case 1: return {1, 0.0f, 5};
    case 2: return {2, 0.0f, 5};
    case 5: return {20, 0.0f, 5};
    case 6: return {8, 0.0f, 5};
    case 11: return {12, 0.0f, 5};
    case 12: return {17, 0.0f, 5};
    case 13: return {18, 0.0f, 5};
    case 15: return {4, RAISED_BLOCK_HEIGHT, 6};
    case 16: return {0, RAISED_BLOCK_HEIGHT, 16};
    case 17: return {0, RAISED_BLOCK_HEIGHT, 5};
    case 18: return {0, RAISED_BLOCK_HEIGHT, 15};
    default: return {7, 0.0f, 5};
  }
}

// Every code's style, looked up a few times for each cell drawn.
constexpr std::array<CellStyle, 256> makeStyleTable() {
  std::array<CellStyle, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = styleOfCode(static_cast<int8_t>(i));
  return t;
}
constexpr std::array<CellStyle, 256> CELL_STYLES = makeStyleTable();

}  // namespace

// The cast to unsigned maps negative codes to the upper half of the table, so code -1 reads entry
// 255, which makeStyleTable filled from the same code.
CellStyle cellFloorStyle(int8_t code) { return CELL_STYLES[static_cast<uint8_t>(code)]; }

int32_t cellWallTexture(int8_t code) { return cellFloorStyle(code).wallTile; }

int createFieldViewTask() {
  TaskSlot* slot = takeTaskSlot(SLOT_FIELD_VIEW);
  if (!slot) return 0;
  startTask(slot, GROUP_FIELD_VIEW, updateFieldView, drawFieldView);
  FieldViewWork* w = viewWork(slot);
  w->alive = 1;
  w->waterIndex = 0;
  // Stands only until the first update, which moves the index to 1 and reads -2.0 from the wave.
  w->waterLevel = 0.0f;
  return 1;
}

void updateFieldView(TaskSlot* slot) {
  FieldViewWork* w = viewWork(slot);
  // Clearing alive ends the view; the slot is given back at the next update.
  if (w->alive == 0) {
    slot->inUse = 0;
    return;
  }
  w->waterLevel = nextWaterLevel(w);
}

float nextWaterLevel(FieldViewWork* work) {
  work->waterIndex += 1;
  if (work->waterIndex > WATER_LEVEL_COUNT - 1 || work->waterIndex < 0) work->waterIndex = 0;
  return g_waterLevels[static_cast<size_t>(work->waterIndex)];
}

void drawFieldView(TaskSlot* slot) {
  // The quads are built in world coordinates, so a matrix left over from another draw would
  // displace the whole map.
  if (g_device) g_device->setTransform(platform::TransformKind::World, platform::matrixIdentity());
  drawMapTiles(viewWork(slot)->waterLevel);
  drawFieldHud();
  // The save screen's corner title takes that corner while it is open.
  if (!taskGroupExists(GROUP_SAVE_LOAD_SCREEN)) drawMapNamePlate(0.0f, 0.0f, g_currentMap);
}

namespace {

// Rows and columns [first, end) of the cells whose tests can pass.
struct CellRange {
  int32_t firstRow, endRow, firstColumn, endColumn;
};

// The cells within the camera's reach: those whose sphere, at any height a
// water surface or a block top is tested at, can pass the view test. The
// range is found from the frustum, so a frame costs what it shows whatever
// the map's size; cells outside it would fail their test and draw nothing.
CellRange cellsInReach(float waterLevel) {
  const float w = static_cast<float>(g_mapWidth), h = static_cast<float>(g_mapHeight);
  // Cell centres run from -w + 1 to w - 1 in x and from h - 1 down to -h + 1 in z.
  float box[4] = {-w + 1.0f, w - 1.0f, -h + 1.0f, h - 1.0f};
  // The view tests centre their spheres 2.0 below the surface, so this span must cover all of
  // those centres. At water level -1.5 it runs from -3.5 to 2.0.
  const float yMin = std::min(waterLevel, 0.0f) - 2.0f;
  const float yMax = std::max(waterLevel, RAISED_BLOCK_HEIGHT) - 2.0f;
  if (!sphereInViewBox(CELL_VIEW_RADIUS, yMin, yMax, box)) return CellRange{0, 0, 0, 0};
  // Column c's centre is x = 2c - w + 1, row r's is z = h - 2r - 1; one cell
  // more on each side.
  auto clampTo = [](float v, int32_t end) {
    // Clamping happens while the value is still a float, because converting one beyond the int32
    // range is undefined.
    return static_cast<int32_t>(std::clamp(v, 0.0f, static_cast<float>(end)));
  };
  // Rows grow toward -z, so the largest z gives the first row. With h = 10 and z from -3 to 5, the
  // centres inside are rows 2 to 6; the formulas give first 1 and end 8, one spare row on each
  // side.
  return CellRange{clampTo(std::floor((h - 1.0f - box[3]) / 2.0f) - 1.0f, g_mapHeight),
                   clampTo(std::floor((h - 1.0f - box[2]) / 2.0f) + 2.0f, g_mapHeight),
                   clampTo(std::floor((box[0] + w - 1.0f) / 2.0f) - 1.0f, g_mapWidth),
                   clampTo(std::floor((box[1] + w - 1.0f) / 2.0f) + 2.0f, g_mapWidth)};
}

}  // namespace

void drawMapTiles(float waterLevel) {
  if (!hasMap()) return;
  float w = static_cast<float>(g_mapWidth), h = static_cast<float>(g_mapHeight);
  const CellRange reach = cellsInReach(waterLevel);
  for (int32_t r = reach.firstRow; r < reach.endRow; ++r) {
    for (int32_t c = reach.firstColumn; c < reach.endColumn; ++c) {
      int8_t code = cellCode(r, c);
      if (code == CELL_CODE_WATER || code == CELL_CODE_SHALLOW)
        drawWaterCell(-w + 2.0f * static_cast<float>(c), waterLevel, h - 2.0f * static_cast<float>(r));
    }
  }
  // A shallow cell passes the tests of both passes and gets a water surface as well as a block.
  for (int32_t r = reach.firstRow; r < reach.endRow; ++r) {
    for (int32_t c = reach.firstColumn; c < reach.endColumn; ++c) {
      if (cellCode(r, c) != CELL_CODE_WATER)
        drawCellBlock(-w + 2.0f * static_cast<float>(c), h - 2.0f * static_cast<float>(r), r, c);
    }
  }
}

// The sphere sits at the cell's middle, 2.0 under the surface. Its offset and radius must agree
// with cellsInReach, or cells that would pass here are never visited.
void drawWaterCell(float x, float level, float z) {
  if (isSphereInView(x + 1.0f, level - 2.0f, z - 1.0f, CELL_VIEW_RADIUS))
    drawWaterQuad(x, level, z);
}

void drawWaterQuad(float x, float level, float z) { drawFlatQuad(x, level, z, TILE_WATER); }

void drawCellBlock(float x, float z, int32_t row, int32_t column) {
  CellStyle style = cellFloorStyle(cellCode(row, column));
  if (!isSphereInView(x + 1.0f, style.height - 2.0f, z - 1.0f, CELL_VIEW_RADIUS)) return;
  drawTileBlock(x, style.height, z, style.topTile);
  drawBlockWalls(x, style.height, z, row, column);
}

void drawTileBlock(float x, float height, float z, int32_t tile) { drawFlatQuad(x, height, z, tile); }

// Codes are compared, not heights, so two flat cells with different codes also get walls. Each
// block hangs its own wall on a shared edge: a raised one from 4 down to -2, a flat one from 0
// down to -6.
void drawBlockWalls(float x, float height, float z, int32_t row, int32_t column) {
  int8_t code = cellCode(row, column);
  int32_t tile = cellWallTexture(code);
  // Faces toward the outside of the grid get no wall.
  if (column + 1 < g_mapWidth && cellCode(row, column + 1) != code)
    drawWallFacingX(x + CELL_SIZE, height, z, tile);
  // The bounds test has to come first: at column 0 the index before it belongs to the end of the
  // previous row.
  if (column > 0 && cellCode(row, column - 1) != code) drawWallFacingX(x, height, z, tile);
  if (row > 0 && cellCode(row - 1, column) != code) drawWallFacingZ(x, height, z, tile);
  if (row + 1 < g_mapHeight && cellCode(row + 1, column) != code)
    drawWallFacingZ(x, height, z - CELL_SIZE, tile);
}

void drawHangingWall(float x0, float z0, float x1, float z1, float top, float depth, int64_t tile) {
  platform::WorldVertex v[4];
  setWorldVertex(&v[0], x0, top, z0, 0.0f, 0.0f);
  setWorldVertex(&v[1], x1, top, z1, 1.0f, 0.0f);
  setWorldVertex(&v[2], x1, top - depth, z1, 1.0f, 1.0f);
  setWorldVertex(&v[3], x0, top - depth, z0, 0.0f, 1.0f);
  drawWorldQuad(v, QUAD_COLOUR, tileTexture(tile));
}

void drawWallFacingX(float x, float height, float z, int32_t tile) {
  drawHangingWall(x, z, x, z - CELL_SIZE, height, WALL_DEPTH, tile);
}

void drawWallFacingZ(float x, float height, float z, int32_t tile) {
  drawHangingWall(x, z, x + CELL_SIZE, z, height, WALL_DEPTH, tile);
}

void drawFieldHud() {
  float strip[4], label[4], money[4];
  setRect(strip, 0.0f, 481.0f, 640.0f, 497.0f);
  setRect(label, 276.0f, 1188.0f, 378.0f, 1201.0f);
  setRect(money, 381.0f, 1188.0f, 408.0f, 1202.0f);
  // The strip goes first, at alpha 0x64 (100 of 255), so the map shows through it and the label
  // and money lie over it. It is 16 high and ends at 480, the bottom of the screen.
  drawImage(0.0f, 464.0f, strip, UI_SHEET_SIZE, UI_SHEET_SIZE, 0x64FFFFFF, g_uiAtlas);
  drawImage(0.0f, 464.0f, label, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
  drawImage(540.0f, 464.0f, money, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
  drawSmallNumber(567.0f, 465.0f, g_gold);
}
