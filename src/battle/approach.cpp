/*
 * Plans a melee walk in one go, then plays it back through unit states. startPathApproach has
 * planApproachPaths fill g_approachPaths: each path is reset, grown step by step, ranked by
 * distance left and then by cost, and one id is kept as chosen. walkApproachPath then decides
 * before each step whether to strike, give up or go on, and alternates with walkApproachSubSteps,
 * which does the moving. The plan is a single global with one point counter and one allowance, so
 * paths are grown one after another and a new plan replaces the last.
 */
#include "battle/approach.h"

#include <cmath>

#include "battle/arena.h"
#include "battle/melee.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/grid.h"
#include "sound/sound.h"

ApproachPlan g_approachPaths;

// Offsets are added to the compass heading nearest the goal, and the first allowed one wins. With
// the goal at 90, the first row tries 90, 135, 45, 180 and so on, swinging to both sides, while
// the third row turns one way only: 90, 135, 180, 225.
const int32_t PATH_HEADING_OFFSETS[PATH_COUNT][8] = {
    {0, 45, -45, 90, -90, 135, -135, 180},
    {0, -45, 45, -90, 90, -135, 135, 180},
    {0, 45, 90, 135, 180, 225, 270, 315},
    {0, -45, -90, -135, -180, -225, -270, -315},
};

namespace {

// The last place in the arrays is kept at PATH_NO_POINT, so a full path still has an end mark.
constexpr int32_t PATH_POINTS_USED = PATH_POINTS_MAX - 1;  // 35 points, 34 steps
constexpr float STRAIGHT_STEP = 2.0f, DIAGONAL_STEP = 2.8284f;
constexpr float NEAR_TIE = 0.1f;
// Four sub-steps of 0.5 make 2.0 along an axis, exactly one cell. Change this together with the
// 0.5 in moveAlongCompass.
constexpr int32_t SUB_STEPS = 4;

ApproachPath& path(int32_t p) { return g_approachPaths.paths[p]; }

float distanceToGoal(float x, float z) {
  return groundDistance(platform::Vec3{x, 0.0f, z},
                        platform::Vec3{g_approachPaths.goalX, 0.0f, g_approachPaths.goalZ});
}

// The target counts as an occupant too, so a path cannot enter its cell and has to end beside it.
// MELEE_REACH is just over a diagonal step (2.9 against 2.8284), so a diagonal neighbour is near
// enough to strike.
uint32_t isCellOccupiedByOther(const BattleUnit* unit, uint32_t cell) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    const BattleUnit* u = unitInSlot(s);
    if (u && u != unit && getArenaCellIndex(u->position.x, u->position.z) == cell) return 1;
  }
  return 0;
}

// The start point is part of the path, so a path cannot step back onto the cell it began in, nor
// loop through any cell it has used.
uint32_t isCellOnPath(int32_t p, uint32_t cell) {
  for (int32_t i = 0; i < PATH_POINTS_MAX; ++i) {
    const float x = path(p).x[i], z = path(p).z[i];
    if (x >= PATH_NO_POINT || z >= PATH_NO_POINT) continue;
    if (getArenaCellIndex(x, z) == cell) return 1;
  }
  return 0;
}

// The range test also turns away NaN, for which the conversion to an integer would be undefined.
int32_t wholeDegrees(float h) {
  return h > -1.0e6f && h < 1.0e6f ? static_cast<int32_t>(h) : 0;
}

// The points are not swapped, so after sorting path(0) pairs the best distance and cost with the
// points of path 0 as planned. Read points through pathIds or chosen instead.
void swapPaths(int32_t i, int32_t j) {
  ApproachPath& a = path(i);
  ApproachPath& b = path(j);
  const float d = a.remaining;
  a.remaining = b.remaining;
  b.remaining = d;
  const int32_t c = a.cost;
  a.cost = b.cost;
  b.cost = c;
  const int32_t id = g_approachPaths.pathIds[i];
  g_approachPaths.pathIds[i] = g_approachPaths.pathIds[j];
  g_approachPaths.pathIds[j] = id;
}

}  // namespace

float bearingDegrees(float x0, float z0, float x1, float z1) {
  return headingBetween(x0, z0, x1, z1);
}

float moveAllowanceFromSpeed(float moveValue) { return moveValue / 4.0f + 10.0f; }

void resetApproachPaths(float x0, float z0, float goalX, float goalZ) {
  ApproachPlan& plan = g_approachPaths;
  plan.chosen = 0;
  for (int32_t p = 0; p < PATH_COUNT; ++p) {
    plan.paths[p].cost = 0;
    plan.paths[p].remaining = 0.0f;
    plan.pathIds[p] = p;
    for (int32_t i = 0; i < PATH_POINTS_MAX; ++i) plan.paths[p].x[i] = plan.paths[p].z[i] = PATH_NO_POINT;
    plan.paths[p].x[0] = x0;
    plan.paths[p].z[0] = z0;
  }
  plan.pointCount = 1;
  plan.goalX = goalX;
  plan.goalZ = goalZ;
}

void planApproachPaths(BattleUnit* unit, float x0, float z0, float goalX, float goalZ) {
  resetApproachPaths(x0, z0, goalX, goalZ);
  for (int32_t p = 0; p < PATH_COUNT; ++p) {
    // extendPath spends the shared allowance, so it is filled again for each path. A move value of
    // 20 gives 20 / 4 + 10 = 15.
    const float allowance = moveAllowanceFromSpeed(unit->record.moveValue);
    // A move value from a save may be anything; the allowance stays a
    // small whole number.
    g_approachPaths.allowance =
        allowance > 0.0f && allowance < 1000.0f ? static_cast<int32_t>(allowance) : 0;
    extendPath(unit, p, PATH_HEADING_OFFSETS[p]);
  }
  sortPathsByDistance();
  pickCheapestNearPath();
}

// Grows one path until it is within reach of the goal, boxed in, out of places or out of
// allowance. With 2 left a diagonal costing 3 may still be taken, which ends the path at -1.
void extendPath(BattleUnit* unit, int32_t p, const int32_t* offsets) {
  ApproachPlan& plan = g_approachPaths;
  while (plan.pointCount < PATH_POINTS_USED && plan.allowance >= 2) {
    const int32_t last = plan.pointCount - 1;
    if (distanceToGoal(path(p).x[last], path(p).z[last]) < MELEE_REACH) break;
    if (!addPathStep(unit, p, offsets)) break;
  }
  // A path that took no step still gets a distance, measured from its start, so it can be ranked.
  // The counter then goes back to 1 because the next path shares it and already holds its start
  // point.
  const int32_t last = plan.pointCount - 1;
  path(p).remaining = distanceToGoal(path(p).x[last], path(p).z[last]);
  plan.pointCount = 1;
}

uint32_t addPathStep(BattleUnit* unit, int32_t p, const int32_t* offsets) {
  ApproachPlan& plan = g_approachPaths;
  const int32_t last = plan.pointCount - 1;
  const float x = path(p).x[last], z = path(p).z[last];
  if (x >= PATH_NO_POINT || z >= PATH_NO_POINT) return 0;
  // The bearing may be as low as just above -90, while the compass headings run from 0 to 315, so
  // negative ones are brought round first: -80 becomes 280 and snaps to 270.
  float b = bearingDegrees(x, z, plan.goalX, plan.goalZ);
  if (b < 0.0f) b += 360.0f;
  b = snapHeadingToCompass(b);
  float qx = 0.0f, qz = 0.0f, length = 0.0f;
  bool found = false;
  for (int i = 0; i < 8 && !found; ++i) {
    const float h = b + static_cast<float>(offsets[i]);
    length = stepLengthForHeading(h);
    polarOffset(&qx, &qz, x, z, h, length);
    found = isPathStepAllowed(unit, qx, qz, p) != 0;
  }
  if (!found) return 0;
  // The rounded point is what gets stored, and the next step starts from it.
  roundPosition(&qx, &qz, qx, qz);
  path(p).x[plan.pointCount] = qx;
  path(p).z[plan.pointCount] = qz;
  if (length > 0.0f && length <= STRAIGHT_STEP) {
    plan.allowance -= 2;
    path(p).cost += 2;
  } else if (length > STRAIGHT_STEP && length < MELEE_REACH) {
    plan.allowance -= 3;
    path(p).cost += 3;
  }
  if (plan.pointCount < PATH_POINTS_USED) plan.pointCount += 1;
  return 1;
}

// The barred test comes first because it also refuses ARENA_NO_CELL, which the two later tests
// would otherwise compare as if it were a real cell.
uint32_t isPathStepAllowed(const BattleUnit* unit, float qx, float qz, int32_t p) {
  const uint32_t cell = getArenaCellIndex(qx, qz);
  if (isArenaCellBarred(cell)) return 0;
  if (isCellOccupiedByOther(unit, cell)) return 0;
  if (isCellOnPath(p, cell)) return 0;
  return 1;
}

void sortPathsByDistance() {
  for (int32_t i = 0; i < PATH_COUNT; ++i)
    for (int32_t j = i + 1; j < PATH_COUNT; ++j)
      if (path(j).remaining < path(i).remaining) swapPaths(i, j);
}

// Sorting moves each path's distance, cost and id together; the points stay
// with the path they were planned in, found through the chosen id.
void pickCheapestNearPath() {
  int32_t run = 1;
  for (int32_t i = 0; i < PATH_COUNT - 1; ++i) {
    if (std::fabs(path(i).remaining - path(i + 1).remaining) < NEAR_TIE)
      ++run;
    else
      break;
  }
  for (int32_t i = 0; i < run; ++i)
    for (int32_t j = i + 1; j < run; ++j)
      if (path(i).cost > path(j).cost) swapPaths(i, j);
  g_approachPaths.chosen = g_approachPaths.pathIds[0];
}

// A snapped heading plus an offset lies between -315 and 630, so one turn either way is enough:
// 315 + 90 = 405 becomes 45, a diagonal.
float stepLengthForHeading(float heading) {
  int32_t n = wholeDegrees(heading);
  if (n > 360) n -= 360;
  if (n < 0) n += 360;
  return n == 45 || n == 135 || n == 225 || n == 315 ? DIAGONAL_STEP : STRAIGHT_STEP;
}

// Sorts the headings by their plain difference from the bearing and takes the first. For 100 the
// differences are 10 to 90 and 35 to 135, so 90 is returned; an exact tie such as 22.5 goes to the
// lower heading.
float snapHeadingToCompass(float bearing) {
  float headings[8];
  for (int i = 0; i < 8; ++i) headings[i] = 45.0f * static_cast<float>(i);
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j)
      if (std::fabs(headings[j] - bearing) < std::fabs(headings[i] - bearing)) {
        const float t = headings[i];
        headings[i] = headings[j];
        headings[j] = t;
      }
  return headings[0];
}

// On a bad index the outputs are left unset, and past the path's end they receive PATH_NO_POINT,
// so use them only when this returns true.
bool approachPoint(int32_t index, float* x, float* z) {
  const int32_t id = g_approachPaths.chosen;
  if (index < 0 || index >= PATH_POINTS_MAX || id < 0 || id >= PATH_COUNT) return false;
  *x = path(id).x[index];
  *z = path(id).z[index];
  return *x < PATH_NO_POINT && *z < PATH_NO_POINT;
}

void startPathApproach(BattleUnit* unit) {
  if (!unit->target) {
    unit->state = finishUnitAction;
    return;
  }
  planApproachPaths(unit, unit->position.x, unit->position.z, unit->target->position.x,
                    unit->target->position.z);
  unit->moveAllowance = moveAllowanceFromSpeed(unit->record.moveValue);
  // Despite its name this is the index of the next point and counts upward. It starts at 1 because
  // point 0 is where the unit already stands.
  unit->stepsLeft = 1;
  unit->state = walkApproachPath;
}

void walkApproachPath(BattleUnit* unit) {
  // Written as a negated test so that a NaN allowance also ends the walk.
  if (!(unit->moveAllowance >= 2.0f)) {
    unit->state = startMeleeAttack;
    return;
  }
  if (unit->target && groundDistance(unit->position, unit->target->position) <= MELEE_REACH) {
    unit->heading = bearingDegrees(unit->position.x, unit->position.z, unit->target->position.x,
                                   unit->target->position.z);
    unit->state = startMeleeSwing;
    return;
  }
  if (!startNextPathStep(unit)) {
    unit->state = startMeleeAttack;
    return;
  }
  unit->state = walkApproachSubSteps;
}

uint32_t startNextPathStep(BattleUnit* unit) {
  if (unit->stepsLeft > PATH_POINTS_USED) {
    unit->stepsLeft = PATH_POINTS_USED;
    return 0;
  }
  float x, z;
  if (!approachPoint(unit->stepsLeft, &x, &z)) return 0;
  unit->waypoint = platform::Vec3{x, UNIT_GROUND_Y, z};
  unit->subSteps = SUB_STEPS;
  setStepDirectionFromCells(unit);
  requestSound(SOUND_WALK, 0);
  unit->stepsLeft += 1;
  return 1;
}

void walkApproachSubSteps(BattleUnit* unit) {
  moveUnitSubStep(unit);
  unit->subSteps -= 1;
  if (unit->subSteps <= 0) unit->state = walkApproachPath;
}

// A row is 18 cells and rows run toward -z, so one cell toward +z lowers the index by 18. Going
// from cell 118 to 101 gives 17, one cell toward both +x and +z, heading 45. The casts let the
// difference of two unsigned indices go negative, and a difference not listed keeps the previous
// heading.
void setStepDirectionFromCells(BattleUnit* unit) {
  const int64_t d = static_cast<int64_t>(getArenaCellIndex(unit->position.x, unit->position.z)) -
                    static_cast<int64_t>(getArenaCellIndex(unit->waypoint.x, unit->waypoint.z));
  switch (d) {
    case -19: unit->stepHeading = 315; break;
    case -18: unit->stepHeading = 270; break;
    case -17: unit->stepHeading = 225; break;
    case -1: unit->stepHeading = 0; break;
    case 1: unit->stepHeading = 180; break;
    case 17: unit->stepHeading = 45; break;
    case 18: unit->stepHeading = 90; break;
    case 19: unit->stepHeading = 135; break;
    default: break;
  }
}

// The position moves by heading alone and is not set to the waypoint, so the sub-step count and
// size must add up to one cell.
void moveUnitSubStep(BattleUnit* unit) {
  unit->heading = static_cast<float>(unit->stepHeading);
  moveAlongCompass(&unit->position.x, &unit->position.z, unit->stepHeading);
}

void moveAlongCompass(float* x, float* z, int32_t direction) {
  constexpr float S = 0.5f;
  switch (direction) {
    case 0: *x += S; break;
    case 45: *x += S; *z += S; break;
    case 90: *z += S; break;
    case 135: *x -= S; *z += S; break;
    case 180: *x -= S; break;
    case 225: *x -= S; *z -= S; break;
    case 270: *z -= S; break;
    case 315: *x += S; *z -= S; break;
    default: break;
  }
}
