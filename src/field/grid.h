// The field grid: cells of 2.0 x 2.0 world units, the map centred on the
// origin with its rows running toward -z. Conversions between cells and
// world points, stepping along the four axis headings, cell attributes,
// snapping to cell centres, and the work area of every walking task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"

inline constexpr float CELL_SIZE = 2.0f;
inline constexpr float WALK_SPEED = 0.25f;
inline constexpr float DASH_SPEED = 0.5f;

struct WalkerWork;
using WalkerStateFn = void (*)(WalkerWork*);

// Shared by the party walkers, map characters and field enemies. Other tasks
// (the camera) read the alive word and the position at the front.
struct WalkerWork {
  uint32_t alive;
  float x, y, z;  // y is the height: 0.15 standing on the ground
  float stepStartX, stepStartY, stepStartZ;
  int32_t partyIndex;  // party walkers: 0 leader, 1..3 followers
  WalkerWork* ahead;   // party walkers: the walker one place ahead
  int32_t heading;     // 0, 90, 180 or 270
  float facing;        // degrees the model is drawn turned by
  float savedFacing;
  float speed;  // units per frame of a step
  int32_t modelId;
  int32_t subStepsLeft;
  int32_t sideStepX;  // 0 tries heading 0 first, 1 heading 180
  int32_t sideStepZ;  // 0 tries heading 270 first, 1 heading 90
  WalkerStateFn state;
  int32_t timer;
  int32_t tag;
};
static_assert(offsetof(WalkerWork, x) == 4 && offsetof(WalkerWork, y) == 8 &&
              offsetof(WalkerWork, z) == 12);

// In: column in x, row in z; out: that cell's centre on the current map.
void cellToWorld(float* x, float* z);
// The index of the cell under the point on the current map, or -1 when the
// point lies outside the grid (-W <= x < W, -H < z <= H).
int32_t cellIndexAt(float x, float z);
// The same on a grid of width x height cells that need not be loaded.
int32_t cellIndexOnGrid(float x, float z, int32_t width, int32_t height);
// The index of the cell at column x, row y of the current map, or -1 when
// the cell lies outside it (a script naming such a cell does nothing).
int32_t cellIndexOf(uint32_t x, uint32_t y);
// The attribute of the cell under the point; outside the grid it reads as
// blocked.
int32_t cellAttrAt(float x, float z);
// Writes the attribute of the cell under the point; ignored outside the grid.
void setCellAttr(float x, float z, int32_t value);
// The attribute of the cell 2.0 ahead of the point along the heading.
int32_t probeCellAhead(float x, float z, int32_t heading);
// Moves the point by distance along the heading when the cell 2.0 ahead is
// enterable (attribute below 1) and returns 0; else returns the attribute.
int32_t tryStep(float* x, float* z, int32_t heading, float distance);
// The point moved along one of the four axis headings (whole degrees after
// rounding, modulo 360). Any other heading writes neither output.
void stepAlongHeading(float* outX, float* outZ, float x, float z, float heading, float distance);
// Moves the walker one frame along the heading, sets its heading and state
// and counts off one sub-step.
void beginStep(WalkerWork* work, int32_t heading, WalkerStateFn nextState);
// 8 sub-steps at walking speed, 4 when dashing: a step is always 2.0.
void setStepCount(WalkerWork* work);
// The -x/+z corner of the cell the point lies in on a grid of the given size.
void snapToCell(float* outX, float* outZ, float x, float z, float gridW, float gridH);
void snapToMapCell(float* outX, float* outZ, float x, float z);
// The exact centre of the cell the point lies in.
void snapToCellCentre(float* x, float* z, float gridW, float gridH);
// Each coordinate to the nearest whole number, halves away from zero.
void roundPosition(float* outX, float* outZ, float x, float z);
// Distance on the ground (both heights taken as 0).
float groundDistance(const platform::Vec3& a, const platform::Vec3& b);
platform::Vec3 vecSub(const platform::Vec3& a, const platform::Vec3& b);
float vecLength(const platform::Vec3& v);
float sqrtFloat(float v);
// Degrees from the first point toward the second, in (-90, 270]; two equal
// points give 270.
float headingBetween(float x1, float z1, float x2, float z2);

// The walker's step start := its position.
void markStepStart(WalkerWork* work);
// The walker onto the exact centre of its cell on the current map.
void snapWalkerToMapCell(WalkerWork* work);
// An angle as a whole-degree heading (truncated); angles beyond the range of
// an int32 give 0.
int32_t wholeHeading(float angle);
