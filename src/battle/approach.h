// Approach paths: a melee attacker plans four paths to its target over the
// arena's cells, each trying the eight compass directions in its own order
// and spending a move allowance a step, and walks the one that ends nearest
// the target, the cheapest among near-equal ones, until the target is in
// reach.
#pragma once

#include <cstdint>

struct BattleUnit;

inline constexpr int PATH_COUNT = 4;
inline constexpr int PATH_POINTS_MAX = 36;
inline constexpr float PATH_NO_POINT = 50000.0f;
inline constexpr float MELEE_REACH = 2.9f;

struct ApproachPath {
  float x[PATH_POINTS_MAX];
  float z[PATH_POINTS_MAX];
  int32_t cost;  // 2 a straight step, 3 a diagonal one
  float remaining;  // from the last point to the goal
};

struct ApproachPlan {
  ApproachPath paths[PATH_COUNT];
  int32_t pathIds[PATH_COUNT];  // the order after sorting
  int32_t chosen;
  int32_t pointCount;  // of the path being planned
  int32_t allowance;
  float goalX, goalZ;
};

extern ApproachPlan g_approachPaths;
extern const int32_t PATH_HEADING_OFFSETS[PATH_COUNT][8];

// Degrees from the first point toward the second, in (-90, 270].
float bearingDegrees(float x0, float z0, float x1, float z1);
float moveAllowanceFromSpeed(float moveValue);
void resetApproachPaths(float x0, float z0, float goalX, float goalZ);
void planApproachPaths(BattleUnit* unit, float x0, float z0, float goalX, float goalZ);
void extendPath(BattleUnit* unit, int32_t path, const int32_t* offsets);
uint32_t addPathStep(BattleUnit* unit, int32_t path, const int32_t* offsets);
uint32_t isPathStepAllowed(const BattleUnit* unit, float qx, float qz, int32_t path);
void sortPathsByDistance();
void pickCheapestNearPath();
float stepLengthForHeading(float heading);
float snapHeadingToCompass(float bearing);
// The chosen path's point at an index, or false past its end.
bool approachPoint(int32_t index, float* x, float* z);

// Unit states.
void startPathApproach(BattleUnit* unit);
void walkApproachPath(BattleUnit* unit);
void walkApproachSubSteps(BattleUnit* unit);
// Sets out toward the chosen path's point at the step index (waypoint, four
// sub-steps, the step's heading, a footstep) and moves the index on: 1, or
// 0 when the walk is over (past the last place, or no point there).
uint32_t startNextPathStep(BattleUnit* unit);
void setStepDirectionFromCells(BattleUnit* unit);
void moveUnitSubStep(BattleUnit* unit);
// Moves a point 0.5 along each axis the compass direction names.
void moveAlongCompass(float* x, float* z, int32_t direction);
