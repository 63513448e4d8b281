/*
 * Drives the visible enemies as small state machines, one function per update, held in each
 * walker's state pointer. A deciding state snaps the enemy to its cell, looks for a touch, picks a
 * heading and hands over to a step state, which moves it until the sub-steps run out and then
 * returns to the deciding state. Lurking and countdown states only delay the chase. The enemies
 * share the cell attributes, where they claim the cell ahead and free their own, and the leader's
 * trail, which they use up as they follow it. A touch goes out through the event hook with the
 * enemy's tag.
 */
#include "field/field_enemies.h"

#include "core/task_slots.h"
#include "core/util.h"
#include "field/field_hooks.h"
#include "field/map_change.h"
#include "field/map_characters.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/digits.h"
#include "render/primitives.h"
#include "state/party.h"

namespace {

// The step states of one kind of step, by heading / 90.
using StepStates = WalkerStateFn[4];
const StepStates kChaseSteps = {chaseStep0, chaseStep90, chaseStep180, chaseStep270};
const StepStates kPursueSteps = {enemyPursueStep0, enemyPursueStep90, enemyPursueStep180,
                                 enemyPursueStep270};
const StepStates kWanderSteps = {enemyWanderStep0, enemyWanderStep90, enemyWanderStep180,
                                 enemyWanderStep270};

// The walkers whose touch and distance count: the first g_partyCount.
int countedWalkers() {
  // Clamped to 0..WALKER_COUNT, so that loops over the count stay within the walker slots.
  return g_partyCount < 0 ? 0 : g_partyCount > WALKER_COUNT ? WALKER_COUNT : g_partyCount;
}

int32_t cellOf(const WalkerWork* w) { return cellIndexAt(w->x, w->z); }

// A facing that rounds to 0, 90, 180 or 270 (modulo 360) as that heading.
bool axisHeadingOf(float facing, int32_t* out) {
  // The range test also refuses NaN and keeps the cast to an integer defined. Examples: 89.6 gives
  // 90, -90 gives 270, 450 gives 90, and 45 is refused.
  if (!(facing > -1.0e6f && facing < 1.0e6f)) return false;
  int32_t h = static_cast<int32_t>(roundHalfAway(facing)) % 360;
  if (h < 0) h += 360;
  if (h % 90 != 0) return false;
  *out = h;
  return true;
}

// The leader's trail code under the enemy turns it that way and is used up.
void followTrail(WalkerWork* w) {
  const int32_t i = cellOf(w);
  if (i < 0 || !g_leaderTrail) return;
  const uint8_t code = g_leaderTrail[i];
  // Codes 1 to 4 mean 0, 90, 180 and 270, so 3 turns the enemy to 180. A higher code is cleared
  // below without turning it.
  if (code >= 1 && code <= 4) w->facing = static_cast<float>((code - 1) * 90);
  if (code > 0) g_leaderTrail[i] = 0;
}

// A walker in a clear line turns the enemy toward it at a dash; else it
// walks. False when none is in sight.
bool dashAtWalkerInSight(WalkerWork* w) {
  WalkerWork* t = findPartyInSight(w);
  if (!t) return false;
  w->facing = static_cast<float>(headingToward(w, t));
  w->speed = DASH_SPEED;
  return true;
}

// Picks the way for one step and makes its first move: tryStep moves the position and answers 0
// when the way is open. The heading must be 0, 90, 180 or 270, because it indexes the state table.
// Facing is left alone here; the step state sets it.
int32_t chooseStep(WalkerWork* w, int32_t heading, const StepStates& states) {
  int32_t order[4] = {heading, 0, 0, (heading + 180) % 360};
  if (tryStep(&w->x, &w->z, heading, w->speed) != 0) {
    // Blocked: to the side of the party's tail first, then the other, then
    // back. Without a tail walker the enemy's own position stands in.
    const WalkerWork* tail = partyWalkerInSlot(WALKER_COUNT - 1);
    const float tailX = tail ? tail->x : w->x, tailZ = tail ? tail->z : w->z;
    if (heading == 0 || heading == 180) {
      // Heading 90 is the way of growing z. For an enemy at z 8 going 0 with the tail at z 10, the
      // order is 0, 90, 270, 180. With no tail the comparison is equal and 90 still comes first.
      w->sideStepZ = tailZ >= w->z ? 1 : 0;
      order[1] = w->sideStepZ ? 90 : 270;
      order[2] = w->sideStepZ ? 270 : 90;
    } else {
      w->sideStepX = tailX < w->x ? 1 : 0;
      order[1] = w->sideStepX ? 180 : 0;
      order[2] = w->sideStepX ? 0 : 180;
    }
    int k = 1;
    while (k < 4 && tryStep(&w->x, &w->z, order[k], w->speed) != 0) ++k;
    // The state is unchanged, so the same decision runs again on the next update.
    if (k == 4) return -1;
    heading = order[k];
  }
  w->state = states[heading / 90];
  setStepCount(w);
  w->subStepsLeft -= 1;  // tryStep made the first move
  return heading;
}

// One frame of a step; true when the step has ended.
bool advanceEnemyStep(WalkerWork* w, int32_t heading) {
  stepAlongHeading(&w->x, &w->z, w->x, w->z, static_cast<float>(heading), w->speed);
  // After a turn aside this makes the new heading the facing, so a chaser with no trail or walker
  // to follow keeps going that way instead of back to its old one.
  w->facing = static_cast<float>(heading);
  w->savedFacing = w->facing;
  w->subStepsLeft -= 1;
  if (w->subStepsLeft >= 1) return false;
  markStepStart(w);
  return true;
}

// A touch starts the enemy's event and frees its cell; true when touched.
bool startEventOnTouch(WalkerWork* w) {
  // The state stays as it is, so a caller that returns on a touch tests again on its next update.
  // Freeing the cell also undoes the claim fieldEnemyWander makes just before calling this.
  if (!touchesParty(w->x, w->z)) return false;
  g_fieldHooks.startEvent(w->tag);
  setCellAttr(w->x, w->z, CELL_FREE);
  return true;
}

// The chaser's and the pursuer's step along their facing.
void stepAlongFacing(WalkerWork* w, const StepStates& states) {
  int32_t heading = 0;
  // With a facing such as 45 the enemy takes no step and stands until something turns it.
  if (!axisHeadingOf(w->facing, &heading)) return;
  claimEnemyCells(w, chooseStep(w, heading, states));
}

// The state of the live tasks of slots 10..29 of group 14 with the tag (the
// first only, or all).
void setStateOfTag(int32_t tag, bool firstOnly, WalkerStateFn state) {
  if (!g_taskPool) return;
  for (int s = SLOT_MAP_OBJECT_FIRST; s < SLOT_MAP_OBJECT_END; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    // Only tasks of this group are known to hold a WalkerWork, so the group is tested before the
    // work is read.
    if (!slot->inUse || slot->group != GROUP_MAP_CHARACTER) continue;
    WalkerWork* w = taskWork<WalkerWork>(slot);
    if (w->tag != tag) continue;
    w->state = state;
    if (firstOnly) return;
  }
}

// The enemy of a warp with an object; a point off the map places nothing.
void placeWarpEnemy(float x, float y, float z, float angle, int32_t modelId, int32_t tag,
                    int32_t mode) {
  if (cellIndexAt(x, z) < 0) return;
  spawnNpcWithMode(x, y, z, angle, modelId, tag, mode);
}

// Common part of both spawners. The state is still null on return, so the caller has to set one;
// null comes back when no slot is free.
WalkerWork* takeTimedNpc(float x, float y, float z, float angle, int32_t modelId, int32_t tag) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_MAP_OBJECT_FIRST, SLOT_MAP_OBJECT_END);
  if (!slot) return nullptr;
  startTask(slot, GROUP_MAP_CHARACTER, updateTimedNpc, drawTimedNpc);
  slot->tag = static_cast<uint32_t>(tag);
  WalkerWork* w = taskWork<WalkerWork>(slot);  // zero-filled by the take
  w->alive = 1;
  w->x = x;
  w->y = y;
  w->z = z;
  markStepStart(w);
  w->facing = angle;
  w->savedFacing = angle;
  w->heading = wholeHeading(angle);
  w->modelId = modelId;
  w->tag = tag;
  return w;
}

}  // namespace

void registerFieldEnemyHooks() {
  g_mapCharacterHooks.fieldEnemyWander = fieldEnemyWander;
  g_mapChangeHooks.spawnNpcWithMode = placeWarpEnemy;
}

int spawnNpcWithMode(float x, float y, float z, float angle, int32_t modelId, int32_t tag,
                     int32_t mode) {
  WalkerWork* w = takeTimedNpc(x, y, z, angle, modelId, tag);
  if (!w) return 0;
  // Speed, sub-steps and timer stay 0: the chase sets its own speed.
  w->state = mode == ENEMY_MODE_LURK    ? enemyWaitStart
             : mode == ENEMY_MODE_CHASE ? fieldEnemyChase
                                        : npcNoBehaviour;
  return 1;
}

WalkerWork* spawnDormantEnemy(float x, float z, float angle, int32_t modelId, int32_t tag) {
  WalkerWork* w = takeTimedNpc(x, DORMANT_ENEMY_Y, z, angle, modelId, tag);
  if (!w) return nullptr;
  w->timer = ENEMY_WAIT_FRAMES;
  w->speed = WALK_SPEED;
  w->state = npcNoBehaviour;  // it stands, visible
  return w;
}

int hasFreeEnemySlot() {
  if (!g_taskPool) return 0;
  for (int s = SLOT_MAP_OBJECT_FIRST; s < SLOT_MAP_OBJECT_END; ++s)
    if (!g_taskPool[s].inUse) return 1;
  return 0;
}

void startCountdownOfTag(int32_t tag) { setStateOfTag(tag, true, startNpcCountdown); }

void setEnemyStateByEvent(int32_t eventNumber, int32_t mode) {
  // Stopping leaves the timer where it was, but a later mode 1 counts the full time again, since
  // startNpcCountdown refills it.
  setStateOfTag(eventNumber, false, mode == 1 ? startNpcCountdown : idleWalkerState);
}

void updateTimedNpc(TaskSlot* slot) { runStateTask<WalkerWork>(slot); }

void drawTimedNpc(TaskSlot* slot) {
  const WalkerWork* w = taskWork<WalkerWork>(slot);
  // The countdown shows wherever the enemy stands, in view or not.
  if (w->state == npcCountdown) drawSmallNumber(ENEMY_COUNTDOWN_X, ENEMY_COUNTDOWN_Y, w->timer);
  drawMapCharacter(slot);
}

int isLurking(const WalkerWork* work) {
  // Goes by the state pointer, so a further lurking state has to be added here to count as one.
  return work->state == enemyWaitStart || work->state == enemyWaitTimer ? 1 : 0;
}

int touchesParty(float x, float z) {
  const int32_t own = cellIndexAt(x, z);
  if (own < 0) return 0;
  for (int i = 0; i < countedWalkers(); ++i) {
    const WalkerWork* t = partyWalkerInSlot(i);
    if (!t) continue;
    const int32_t c = cellOf(t);
    if (c < 0) continue;
    // Neighbours are told by index: on a map 10 wide, an enemy on cell 25 touches walkers on 15,
    // 24, 25, 26 and 35, but not the diagonal ones on 14 or 36.
    const int32_t d = own - c;
    if (d == 0 || d == 1 || d == -1 || d == g_mapWidth || d == -g_mapWidth) return 1;
  }
  return 0;
}

namespace {

// The cells from the lower index to the higher in strides: blocked at a
// cell of attribute 1, or when more than ENEMY_SIGHT_CELLS would be looked
// at (which also bounds the walk).
int isLineBlocked(int32_t a, int32_t b, int32_t stride) {
  // A stride below 1, as from a map width of 0, would keep the walk from advancing, so it counts
  // as blocked.
  if (a < 0 || b < 0 || !g_cellAttr || stride < 1) return 1;
  const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  int32_t examined = 0;
  // Both end cells are examined too. In a row, cells 5 to 55 are 51 cells and may be clear; 5 to
  // 56 are 52 and count as blocked.
  for (int32_t i = lo; i <= hi; i += stride) {
    if (++examined > ENEMY_SIGHT_CELLS) return 1;
    if (g_cellAttr[i] == CELL_BLOCKED) return 1;
  }
  return 0;
}

}  // namespace

int isRowBlocked(float x1, float z1, float x2, float z2) {
  return isLineBlocked(cellIndexAt(x1, z1), cellIndexAt(x2, z2), 1);
}

int isColumnBlocked(float x1, float z1, float x2, float z2) {
  return isLineBlocked(cellIndexAt(x1, z1), cellIndexAt(x2, z2), g_mapWidth);
}

// Slot order decides, not distance: a far walker in slot 0 wins over a near one in slot 2. All
// walker slots count here, whatever g_partyCount says.
WalkerWork* findPartyInSight(const WalkerWork* work) {
  for (int i = 0; i < WALKER_COUNT; ++i) {
    WalkerWork* t = partyWalkerInSlot(i);
    if (!t) continue;
    if (absf(work->x - t->x) <= ENEMY_SIGHT_TOLERANCE &&
        !isColumnBlocked(work->x, work->z, t->x, t->z))
      return t;
    if (absf(work->z - t->z) <= ENEMY_SIGHT_TOLERANCE && !isRowBlocked(work->x, work->z, t->x, t->z))
      return t;
  }
  return nullptr;
}

int32_t headingToward(const WalkerWork* work, const WalkerWork* target) {
  int32_t a = 0;
  if (absf(work->x - target->x) <= ENEMY_HEADING_TOLERANCE) a = target->z <= work->z ? 270 : 90;
  // The row is tested last and wins when both are within tolerance. A target 0.1 across and 5
  // further in z gives 90; one that is 3 and 4 away gives 0.
  if (absf(work->z - target->z) <= ENEMY_HEADING_TOLERANCE) return target->x <= work->x ? 180 : 0;
  return a;
}

int isPartyWithin(const WalkerWork* work, float distance) {
  const platform::Vec3 own{work->x, work->y, work->z};
  for (int i = 0; i < countedWalkers(); ++i) {
    const WalkerWork* t = partyWalkerInSlot(i);
    // The limit is inclusive, so a walker at exactly the distance counts.
    if (t && groundDistance(own, platform::Vec3{t->x, t->y, t->z}) <= distance) return 1;
  }
  return 0;
}

int sharesCellWithParty(const WalkerWork* work) {
  const int32_t own = cellOf(work);
  for (int i = 0; i < WALKER_COUNT; ++i) {
    const WalkerWork* t = partyWalkerInSlot(i);
    if (t && cellOf(t) == own) return 1;
  }
  return 0;
}

// The chaser's decision between two steps. It snaps first, so that the trail lookup and the step
// start from the cell's own position. The trail turns it before sight does, so a walker in view
// overrides the trail, whose code is used up either way. Speed is chosen anew each time, so a dash
// ends with the first decision that finds no walker in sight.
void fieldEnemyChase(WalkerWork* work) {
  work->subStepsLeft = 0;
  snapWalkerToMapCell(work);
  markStepStart(work);
  followTrail(work);
  if (!dashAtWalkerInSight(work)) work->speed = WALK_SPEED;
  // A refused start is tried again in the next frame in which it runs.
  if (touchesParty(work->x, work->z)) {
    g_fieldHooks.startEvent(work->tag);
    return;
  }
  stepAlongFacing(work, kChaseSteps);
}

void chaseStep0(WalkerWork* work) { chaseStepAlong(work, 0); }
void chaseStep90(WalkerWork* work) { chaseStepAlong(work, 90); }
void chaseStep180(WalkerWork* work) { chaseStepAlong(work, 180); }
void chaseStep270(WalkerWork* work) { chaseStepAlong(work, 270); }

void chaseStepAlong(WalkerWork* work, int32_t heading) {
  if (advanceEnemyStep(work, heading)) work->state = fieldEnemyChase;
}

int32_t chooseChaseTurn(WalkerWork* work, int32_t heading) {
  return chooseStep(work, heading, kChaseSteps);
}

int32_t choosePursueTurn(WalkerWork* work, int32_t heading) {
  return chooseStep(work, heading, kPursueSteps);
}

// Expects the enemy to be still inside the cell it is leaving, although chooseStep has already
// made the first move; one cell ahead is then the target. A heading of -1 changes nothing.
void claimEnemyCells(WalkerWork* work, int32_t chosenHeading) {
  if (chosenHeading < 0) return;
  float ax = work->x, az = work->z;
  stepAlongHeading(&ax, &az, work->x, work->z, static_cast<float>(chosenHeading), CELL_SIZE);
  setCellAttr(ax, az, CELL_OCCUPIED);
  setCellAttr(work->x, work->z, CELL_FREE);
}

// The wanderer's pause. From 200 the timer lets 200 updates pass before a random step, while the
// enemy keeps its cell occupied and watches for the party.
void fieldEnemyWander(WalkerWork* work) {
  snapWalkerToMapCell(work);
  markStepStart(work);
  setCellAttr(work->x, work->z, CELL_OCCUPIED);
  if (startEventOnTouch(work)) return;
  work->timer -= 1;
  if (work->timer < 1) {
    work->timer = ENEMY_WANDER_PAUSE;
    setCellAttr(work->x, work->z, CELL_FREE);
    work->state = enemyRandomStep;
  }
  // Tested last, so pursuit replaces a random step chosen on the same update.
  if (isPartyWithin(work, ENEMY_PURSUIT_DISTANCE)) {
    work->timer = ENEMY_WANDER_PAUSE;
    work->state = fieldEnemyPursue;
  }
}

// Draws one of four directions with equal chance. The facing turns before the probe, so a blocked
// enemy still looks the way it drew. The pause is not repeated between draws, and the pursuit
// distance is looked at again only after a step is done.
void enemyRandomStep(WalkerWork* work) {
  snapWalkerToMapCell(work);
  if (startEventOnTouch(work)) return;
  static const int32_t kDirections[4] = {0, 180, 270, 90};
  const int32_t heading = kDirections[randomBelow(4)];
  setStepCount(work);
  work->heading = heading;
  work->facing = static_cast<float>(heading);
  work->savedFacing = work->facing;
  if (probeCellAhead(work->x, work->z, heading) != 0) {
    // No step: it draws again next frame.
    setCellAttr(work->x, work->z, CELL_FREE);
    return;
  }
  beginStep(work, heading, kWanderSteps[heading / 90]);
  claimEnemyCells(work, heading);
}

void enemyWanderStep0(WalkerWork* work) { enemyStepThen(work, 0, fieldEnemyWander); }
void enemyWanderStep90(WalkerWork* work) { enemyStepThen(work, 90, fieldEnemyWander); }
void enemyWanderStep180(WalkerWork* work) { enemyStepThen(work, 180, fieldEnemyWander); }
void enemyWanderStep270(WalkerWork* work) { enemyStepThen(work, 270, fieldEnemyWander); }

// The gate between two pursuit steps: it either lets the next step be chosen on the following
// update or goes back to wandering.
void fieldEnemyPursue(WalkerWork* work) {
  if (startEventOnTouch(work)) return;
  if (!isPartyWithin(work, ENEMY_PURSUIT_DISTANCE)) {
    work->state = fieldEnemyWander;
    work->timer = ENEMY_WANDER_PAUSE;
    // The last step may have been a dash, and enemyRandomStep sets no speed of its own.
    work->speed = WALK_SPEED;
    return;
  }
  work->state = fieldEnemyPursueStep;
}

// Chooses one pursuit step. When every way is blocked the enemy stays in this state and tries
// again, so the distance to the party is checked only after a completed step.
void fieldEnemyPursueStep(WalkerWork* work) {
  snapWalkerToMapCell(work);
  if (startEventOnTouch(work)) return;
  work->speed = WALK_SPEED;
  followTrail(work);
  if (!dashAtWalkerInSight(work)) {
    if (const WalkerWork* leader = leaderWalker())
      work->facing = static_cast<float>(headingToward(work, leader));
    work->speed = WALK_SPEED;
  }
  stepAlongFacing(work, kPursueSteps);
}

void enemyPursueStep0(WalkerWork* work) { enemyStepThen(work, 0, fieldEnemyPursue); }
void enemyPursueStep90(WalkerWork* work) { enemyStepThen(work, 90, fieldEnemyPursue); }
void enemyPursueStep180(WalkerWork* work) { enemyStepThen(work, 180, fieldEnemyPursue); }
void enemyPursueStep270(WalkerWork* work) { enemyStepThen(work, 270, fieldEnemyPursue); }

// Shared end of wander and pursuit steps. The refilled timer gives a wanderer its full pause after
// each step; pursuit does not count it down.
void enemyStepThen(WalkerWork* work, int32_t heading, WalkerStateFn next) {
  if (!advanceEnemyStep(work, heading)) return;
  work->subStepsLeft = 0;
  work->state = next;
  work->timer = ENEMY_WANDER_PAUSE;
}

// Facing 90 is also the way the later chase sets out when neither trail nor sight turns it.
void startNpcCountdown(WalkerWork* work) {
  work->timer = ENEMY_WAIT_FRAMES;
  work->facing = 90.0f;
  work->savedFacing = 90.0f;
  work->heading = 90;
  work->state = npcCountdown;
}

// From 250, the 250th update brings the timer to 0 and starts the chase.
void npcCountdown(WalkerWork* work) {
  work->timer -= 1;
  // Its cell is blocked while it counts down.
  setCellAttr(work->x, work->z, CELL_BLOCKED);
  if (work->timer > 0) return;
  work->timer = 0;
  work->state = fieldEnemyChase;
  // This has to follow the blocking above, which also runs on the last update. Sight lines include
  // the enemy's own cell, so a cell left blocked would hide the party from it.
  setCellAttr(work->x, work->z, CELL_FREE);
}

// The timer starts only once all walkers are off the enemy's cell. A walker coming back later does
// not restart it.
void enemyWaitStart(WalkerWork* work) {
  if (sharesCellWithParty(work)) return;
  work->timer = ENEMY_WAIT_FRAMES;
  work->state = enemyWaitTimer;
}

void enemyWaitTimer(WalkerWork* work) {
  work->timer -= 1;
  if (work->timer > 0) return;
  work->timer = 0;
  // If a walker stands on the cell when time is up, the timer is held at 0 and the test repeats
  // every update until the cell is clear.
  if (!sharesCellWithParty(work)) work->state = fieldEnemyChase;
}
