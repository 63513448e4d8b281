/*
 * Does the arithmetic that ties world points to map cells, and the movement built on it. Points
 * are shifted by the grid's half extents, W and H, so that they count from the -x/+z corner, then
 * halved to get a column and row. Stepping first asks for the attribute one cell ahead and then
 * moves by a fraction of a cell, while snapping removes the drift afterwards. Most map functions
 * read the current map's size from globals, so their results hold only while that map is loaded.
 */
#include "field/grid.h"

#include <cmath>

#include "field/map_data.h"
#include "render/primitives.h"

namespace {

// Truncation toward zero that stays defined for any float: values beyond
// the range of a map or the arena are clamped, NaN gives 0.
int32_t truncClamped(float v) {
  if (!(v == v)) return 0;
  if (v > 1.0e9f) return 1000000000;
  if (v < -1.0e9f) return -1000000000;
  return static_cast<int32_t>(v);
}

}  // namespace

// On a map 10 cells wide, column 0 lands at x = -9 and column 9 at x = 9; with 10 rows, row 0
// lands at z = 9.
void cellToWorld(float* x, float* z) {
  float w = static_cast<float>(g_mapWidth), h = static_cast<float>(g_mapHeight);
  *x = 2.0f * *x - w + 1.0f;
  *z = -(2.0f * *z - h) - 1.0f;
}

int32_t cellIndexAt(float x, float z) { return cellIndexOnGrid(x, z, g_mapWidth, g_mapHeight); }

// On a 10 x 10 grid the point (3.5, 9) lies 13.5 across and 1 down, which gives column 6, row 0
// and index 6. An empty grid fails the range test and gives -1.
int32_t cellIndexOnGrid(float x, float z, int32_t width, int32_t height) {
  if (static_cast<int64_t>(width) * height > MAP_CELLS_MAX) return -1;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  float across = x + w, down = h - z;
  // The negated tests also send NaN outside.
  if (!(across >= 0.0f && across < 2.0f * w) || !(down >= 0.0f && down < 2.0f * h)) return -1;
  int32_t column = static_cast<int32_t>(across) / 2;
  int32_t row = static_cast<int32_t>(down) / 2;
  if (column >= width || row >= height) return -1;
  return row * width + column;
}

// The parameters are unsigned, so a negative coordinate arrives as a huge value and fails the
// upper bound test.
int32_t cellIndexOf(uint32_t x, uint32_t y) {
  if (g_mapWidth <= 0 || g_mapHeight <= 0) return -1;
  if (static_cast<int64_t>(g_mapWidth) * g_mapHeight > MAP_CELLS_MAX) return -1;
  if (x >= static_cast<uint32_t>(g_mapWidth) || y >= static_cast<uint32_t>(g_mapHeight)) return -1;
  return static_cast<int32_t>(y) * g_mapWidth + static_cast<int32_t>(x);
}

int32_t cellAttrAt(float x, float z) {
  int32_t i = cellIndexAt(x, z);
  if (i < 0 || !g_cellAttr) return CELL_BLOCKED;
  return g_cellAttr[i];
}

void setCellAttr(float x, float z, int32_t value) {
  int32_t i = cellIndexAt(x, z);
  if (i < 0 || !g_cellAttr) return;
  g_cellAttr[i] = static_cast<int8_t>(value);
}

void stepAlongHeading(float* outX, float* outZ, float x, float z, float heading, float distance) {
  // Keeps NaN and huge angles away from the integer conversion below, leaving the outputs as they
  // were.
  if (!(heading > -1.0e6f && heading < 1.0e6f)) return;
  int32_t h = static_cast<int32_t>(roundHalfAway(heading)) % 360;
  // The remainder keeps the sign of the heading, so -90 becomes 270 here.
  if (h < 0) h += 360;
  switch (h) {
    case 0:
      *outX = x + distance;
      *outZ = z;
      break;
    case 90:
      *outX = x;
      *outZ = z + distance;
      break;
    case 180:
      *outX = x - distance;
      *outZ = z;
      break;
    case 270:
      *outX = x;
      *outZ = z - distance;
      break;
    default:
      break;
  }
}

int32_t probeCellAhead(float x, float z, int32_t heading) {
  // Starts from the point itself: a heading off the axes moves nothing, and the cell probed is
  // then the one stood on.
  float ax = x, az = z;
  stepAlongHeading(&ax, &az, x, z, static_cast<float>(heading), CELL_SIZE);
  return cellAttrAt(ax, az);
}

// The probe looks a whole cell ahead even when distance is a small sub-step.
int32_t tryStep(float* x, float* z, int32_t heading, float distance) {
  int32_t attr = probeCellAhead(*x, *z, heading);
  if (attr >= 1) return attr;
  stepAlongHeading(x, z, *x, *z, static_cast<float>(heading), distance);
  return 0;
}

// Does not probe the cell ahead, so the caller must have found it free and set the sub-step count.
void beginStep(WalkerWork* work, int32_t heading, WalkerStateFn nextState) {
  stepAlongHeading(&work->x, &work->z, work->x, work->z, static_cast<float>(heading), work->speed);
  work->heading = heading;
  work->state = nextState;
  work->subStepsLeft -= 1;
}

// 8 x 0.25 and 4 x 0.5 both make 2.0; another speed would need a count of its own to end on a
// cell.
void setStepCount(WalkerWork* work) { work->subStepsLeft = work->speed < 0.5f ? 8 : 4; }

// Halving and doubling as integers drops to an even offset: on a 10 x 10 grid, (3.5, 7.3) gives
// the corner (2, 8).
void snapToCell(float* outX, float* outZ, float x, float z, float gridW, float gridH) {
  *outX = static_cast<float>(2 * (truncClamped(x + gridW) / 2) - truncClamped(gridW));
  *outZ = gridH - static_cast<float>(2 * (truncClamped(gridH - z) / 2));
}

void snapToMapCell(float* outX, float* outZ, float x, float z) {
  snapToCell(outX, outZ, x, z, static_cast<float>(g_mapWidth), static_cast<float>(g_mapHeight));
}

void snapToCellCentre(float* x, float* z, float gridW, float gridH) {
  float cx, cz;
  snapToCell(&cx, &cz, *x, *z, gridW, gridH);
  roundPosition(x, z, cx + 1.0f, cz - 1.0f);
}

void roundPosition(float* outX, float* outZ, float x, float z) {
  *outX = roundHalfAway(x);
  *outZ = roundHalfAway(z);
}

platform::Vec3 vecSub(const platform::Vec3& a, const platform::Vec3& b) {
  return platform::Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float sqrtFloat(float v) { return std::sqrt(v); }

float vecLength(const platform::Vec3& v) { return sqrtFloat(v.x * v.x + v.y * v.y + v.z * v.z); }

float groundDistance(const platform::Vec3& a, const platform::Vec3& b) {
  return vecLength(platform::Vec3{a.x - b.x, 0.0f, a.z - b.z});
}

float headingBetween(float x1, float z1, float x2, float z2) {
  float dx = x2 - x1, dz = z2 - z1;
  // A vertical line would divide by zero, so it takes a quarter turn directly.
  float a = dx == 0.0f ? 1.570795f : std::atan(dz / dx);
  // atan covers only the right half, so points to the left need a half turn more: toward (-2, 2)
  // it gives -45, corrected to 135. Straight down becomes 90 + 180 = 270.
  if ((dx <= 0.0f && dz <= 0.0f) || (dx < 0.0f && dz > 0.0f)) a += 3.14159f;
  return a * 180.0f / 3.14159f;
}

void markStepStart(WalkerWork* work) {
  work->stepStartX = work->x;
  work->stepStartY = work->y;
  work->stepStartZ = work->z;
}

void snapWalkerToMapCell(WalkerWork* work) {
  snapToCellCentre(&work->x, &work->z, static_cast<float>(g_mapWidth),
                   static_cast<float>(g_mapHeight));
}

// Truncation turns 89.9 into 89, which stepAlongHeading does not accept as an axis heading. NaN
// fails both comparisons and gives 0.
int32_t wholeHeading(float angle) {
  return angle > -2.0e9f && angle < 2.0e9f ? static_cast<int32_t>(angle) : 0;
}
