/*
 * Drives four party walkers as tasks whose state function decides what happens on a frame. The
 * leader stands in leaderWalkState, reads keys and map cells there, and runs a step state until
 * its sub-steps are used up. Followers share no queue with it: each one watches the position and
 * step start of the walker it points to through ahead, so movement passes down the chain one
 * walker at a time. Cell attributes, the leader trail and the encounter countdown are shared map
 * state, and links to menus, encounters and the boat go through g_walkerHooks.
 */
#include "field/walkers.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/map_data.h"
#include "platform/math3d.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

int noEncounter(float, float) { return 0; }
int noMenu() { return 0; }
int noBoat() { return 0; }
void noBoarding(float, float, float, float) {}

WalkerWork* walkerWork(TaskSlot* slot) { return taskWork<WalkerWork>(slot); }

platform::Vec3 positionOf(const WalkerWork* w) { return platform::Vec3{w->x, w->y, w->z}; }
platform::Vec3 stepStartOf(const WalkerWork* w) {
  return platform::Vec3{w->stepStartX, w->stepStartY, w->stepStartZ};
}

// Read only while a walker stands on a cell, so pressing or releasing the key in mid-step cannot
// upset the number of sub-steps already set.
float speedByDashKey() { return keyHeld(KEY_A) ? DASH_SPEED : WALK_SPEED; }

WalkerStateFn leaderStepStateOf(int32_t heading) {
  switch (heading) {
    case 0: return leaderStepRight;
    case 180: return leaderStepLeft;
    case 270: return leaderStepDown;
    default: return leaderStepUp;
  }
}

WalkerStateFn followerStepStateOf(int32_t heading) {
  switch (heading) {
    case 0: return followerStepRight;
    case 180: return followerStepLeft;
    case 270: return followerStepDown;
    default: return followerStepUp;
  }
}

// A side-step along one axis: `pref` picks which side is tried; a blocked
// side turns the preference over, a side of attribute 2 or 3 does nothing.
void sideStep(WalkerWork* w, int32_t* pref, int32_t firstSide, int32_t secondSide) {
  // Walking right into a wall with the preference at 0 tries 270. If that is blocked too, the
  // preference becomes 1 and the next frame tries 90, so a held key alternates between the sides
  // until one is free.
  int32_t side = *pref != 1 ? firstSide : secondSide;
  int32_t a = probeCellAhead(w->x, w->z, side);
  if (a == CELL_FREE)
    beginStep(w, side, leaderStepStateOf(side));
  else if (a == CELL_BLOCKED)
    *pref = *pref != 1 ? 1 : 0;
}

void leaderWalkToward(WalkerWork* w, int32_t heading) {
  int32_t a = probeCellAhead(w->x, w->z, heading);
  switch (a) {
    case CELL_FREE:
      beginStep(w, heading, leaderStepStateOf(heading));
      break;
    case CELL_BLOCKED:
      if (heading == 0 || heading == 180)
        sideStep(w, &w->sideStepZ, 270, 90);
      else
        sideStep(w, &w->sideStepX, 0, 180);
      break;
    case CELL_WATER:
      // Water only turns the leader; its position stays, and the boat is boarded from the cell it
      // stands on.
      w->heading = heading;
      w->facing = static_cast<float>(heading);
      if (g_walkerHooks.hasBoatItem())
        g_walkerHooks.boardBoat(w->x, WALKER_GROUND_Y, w->z, static_cast<float>(heading));
      break;
    default:
      break;
  }
}

// The heading toward the neighbouring cell of the walker ahead, or -1 when
// that walker stands on no neighbouring cell.
int32_t headingTowardAhead(const WalkerWork* w) {
  int32_t own = cellIndexAt(w->x, w->z);
  int32_t other = cellIndexAt(w->ahead->x, w->ahead->z);
  if (own < 0 || other < 0) return -1;
  int32_t d = own - other;
  // Indices run row by row, so neighbours in number need not be neighbours on the map. With a
  // width of 10, cells 14 and 15 share row 1 and give 0, but 19 and 20 lie in rows 1 and 2 and
  // give -1.
  bool sameRow = own / g_mapWidth == other / g_mapWidth;
  if (d == -1 && sameRow) return 0;
  if (d == 1 && sameRow) return 180;
  if (d == -g_mapWidth) return 270;
  if (d == g_mapWidth) return 90;
  return -1;
}

// Falls one unit and spins 45 degrees a call. The spin leaves facing at an arbitrary angle, so
// landing restores savedFacing, and y is set to exactly the ground height because
// waitForFollowersLanded compares against it.
void landDropIn(WalkerWork* w, WalkerStateFn next) {
  w->y -= 1.0f;
  w->facing += 45.0f;
  if (w->facing > 360.0f) w->facing -= 360.0f;
  if (w->y <= WALKER_GROUND_Y) {
    w->y = WALKER_GROUND_Y;
    w->facing = w->savedFacing;
    requestSound(SOUND_HIT, 0);
    w->state = next;
  }
}

bool isLiveWalkerSlot(int slot) {
  const TaskSlot& s = g_taskPool[slot];
  return s.inUse && s.group == GROUP_PARTY_WALKER;
}

}  // namespace

WalkerHooks defaultWalkerHooks() { return WalkerHooks{noEncounter, noMenu, noBoat, noBoarding}; }

WalkerHooks g_walkerHooks = defaultWalkerHooks();

int spawnParty(float x, float y, float z, float heading, int32_t mode) {
  WalkerWork* ahead = nullptr;
  for (int32_t i = 0; i < WALKER_COUNT; ++i) {
    // The walker just made becomes the next one's ahead, which builds the chain; the leader gets
    // null.
    ahead = spawnPartyWalker(x, y, z, heading, i, mode, WALKER_TAG_FIRST + i, ahead);
    if (!ahead) return 0;
  }
  return 1;
}

WalkerWork* spawnPartyWalker(float x, float y, float z, float heading, int32_t index, int32_t mode,
                             int32_t tag, WalkerWork* ahead) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_PARTY_WALKER_FIRST, SLOT_PARTY_WALKER_END);
  if (!slot) return nullptr;
  startTask(slot, GROUP_PARTY_WALKER, updateWalker, drawWalker);
  slot->tag = static_cast<uint32_t>(tag);
  WalkerWork* w = walkerWork(slot);
  w->alive = 1;
  w->x = x;
  w->y = y;
  w->z = z;
  // Must follow the position: followers and faceMotion measure movement from the step start.
  markStepStart(w);
  w->facing = heading;
  w->savedFacing = heading;
  w->heading = wholeHeading(heading);
  w->sideStepX = 0;
  w->sideStepZ = 0;
  w->subStepsLeft = 0;
  w->modelId = 0;
  w->speed = WALK_SPEED;
  w->partyIndex = index;
  w->ahead = ahead;
  w->tag = tag;
  switch (mode) {
    case SPAWN_WALK:
      w->state = index == 0 ? leaderWalkState : followerWaitState;
      break;
    case SPAWN_DROP_IN:
      w->state = index == 0 ? dropInLeaderState : dropInFollowerState;
      // The stagger makes the party land in order: index 0 starts at 60 and lands on its 60th
      // call, index 1 starts at 62 and lands on its 62nd, and so on.
      w->y = DROP_IN_HEIGHT + 2.0f * static_cast<float>(index);
      break;
    default:
      w->state = idleWalkerState;
      break;
  }
  return w;
}

void updateWalker(TaskSlot* slot) {
  WalkerWork* w = walkerWork(slot);
  // A state may clear alive, so the slot is released only after it has returned.
  if (w->state) w->state(w);
  if (w->alive == 0) slot->inUse = 0;
}

void drawWalker(TaskSlot* slot) {
  WalkerWork* w = walkerWork(slot);
  platform::Matrix world;
  buildWorldMatrix(&world, positionOf(w), &w->facing);
  if (isCoveredByEarlierWalker(w)) return;
  // Four walkers exist even when the party is smaller; those beyond g_partyCount still move but
  // are not drawn.
  if (w->partyIndex < 0 || w->partyIndex >= g_partyCount || w->partyIndex >= PARTY_MAX) return;
  uint32_t model = g_partyTable[w->partyIndex].modelId;
  if (model >= static_cast<uint32_t>(MESH_COUNT)) return;
  drawMesh(&g_meshes[model], world);
}

int isCoveredByEarlierWalker(const WalkerWork* work) {
  // partyIndex serves as the slot limit, which relies on walker i sitting in slot i. The leader
  // has no lower slot and is never covered.
  int end = work->partyIndex < TASK_SLOT_COUNT ? work->partyIndex : TASK_SLOT_COUNT;
  for (int s = 0; s < end; ++s) {
    if (!isLiveWalkerSlot(s)) continue;
    const WalkerWork* other = taskWork<WalkerWork>(&g_taskPool[s]);
    float dy = other->y - work->y;
    // The height test keeps walkers visible while they drop in, since they are then on one spot
    // but 2 units apart in height.
    if (groundDistance(positionOf(other), positionOf(work)) <= 0.25f && dy <= 0.1f && dy >= -0.1f)
      return 1;
  }
  return 0;
}

WalkerWork* leaderWalker() { return partyWalkerInSlot(SLOT_PARTY_WALKER_FIRST); }

// Only inUse is tested, not the group, so slots 0 to 3 must hold nothing but party walkers.
WalkerWork* partyWalkerInSlot(int slot) {
  if (!g_taskPool || slot < SLOT_PARTY_WALKER_FIRST || slot >= SLOT_PARTY_WALKER_END) return nullptr;
  if (!g_taskPool[slot].inUse) return nullptr;
  return walkerWork(&g_taskPool[slot]);
}

// The outputs are written either way, so only the return value tells a missing leader from one at
// the origin.
int getLeaderPosition(float* x, float* z) {
  if (const WalkerWork* w = leaderWalker()) {
    *x = w->x;
    *z = w->z;
    return 1;
  }
  *x = 0.0f;
  *z = 0.0f;
  return 0;
}

void countDownEncounter() {
  g_encounterCountdown -= 1;
  if (g_encounterCountdown < 0) g_encounterCountdown = 0;
}

uint8_t trailCodeOf(int32_t heading) {
  switch (heading) {
    case 0: return 1;
    case 90: return 2;
    case 180: return 3;
    case 270: return 4;
    default: return 0;
  }
}

void writeLeaderTrail(WalkerWork* work) {
  int32_t i = cellIndexAt(work->x, work->z);
  if (i < 0 || !g_leaderTrail) return;
  g_leaderTrail[i] = trailCodeOf(work->heading);
}

void faceMotion(WalkerWork* work) {
  // Below a quarter unit the old facing stays, so a leader that is standing still does not turn.
  if (groundDistance(stepStartOf(work), positionOf(work)) >= 0.25f)
    work->facing = roundHalfAway(headingBetween(work->stepStartX, work->stepStartZ, work->x, work->z));
}

void reserveNextCell(WalkerWork* work) {
  int32_t heading;
  // The state just chosen tells whether a step began and which way. In any other state no cell is
  // touched, so a standing leader keeps its own cell occupied.
  if (work->state == leaderStepRight)
    heading = 0;
  else if (work->state == leaderStepLeft)
    heading = 180;
  else if (work->state == leaderStepDown)
    heading = 270;
  else if (work->state == leaderStepUp)
    heading = 90;
  else
    return;
  float ax, az;
  polarOffset(&ax, &az, work->x, work->z, static_cast<float>(heading), CELL_SIZE);
  setCellAttr(ax, az, CELL_OCCUPIED);
  setCellAttr(work->x, work->z, CELL_FREE);
}

void leaderWalkState(WalkerWork* work) {
  work->subStepsLeft = 0;
  // Snapping comes first so that rounding drift from the last step is gone before the step start
  // is marked and cells are looked up.
  snapWalkerToMapCell(work);
  markStepStart(work);
  work->speed = speedByDashKey();
  setCellAttr(work->x, work->z, CELL_OCCUPIED);
  // An encounter is tried before the menu, and either one ends the frame before any key can start
  // a step.
  if (g_encounterKind > 0 && g_walkerHooks.tryRandomEncounter(work->x, work->z) == 1) return;
  if (g_walkerHooks.openFieldMenuOnKey() == 1) return;
  // With several arrows held, the order is right, left, down, up. A horizontal key also sets the
  // side tried first when a later vertical walk is blocked: after walking left, sideStepX is 1, so
  // a wall above makes the leader try 180 before 0.
  if (keyHeld(KEY_RIGHT)) {
    work->sideStepX = 0;
    setStepCount(work);
    leaderWalkRight(work);
  } else if (keyHeld(KEY_LEFT)) {
    work->sideStepX = 1;
    setStepCount(work);
    leaderWalkLeft(work);
  } else if (keyHeld(KEY_DOWN)) {
    work->sideStepZ = 0;
    setStepCount(work);
    leaderWalkDown(work);
  } else if (keyHeld(KEY_UP)) {
    work->sideStepZ = 1;
    setStepCount(work);
    leaderWalkUp(work);
  }
  // Has to come after the walk calls, because it reads the state they set.
  reserveNextCell(work);
  faceMotion(work);
  writeLeaderTrail(work);
}

void leaderWalkRight(WalkerWork* work) { leaderWalkToward(work, 0); }
void leaderWalkLeft(WalkerWork* work) { leaderWalkToward(work, 180); }
void leaderWalkDown(WalkerWork* work) { leaderWalkToward(work, 270); }
void leaderWalkUp(WalkerWork* work) { leaderWalkToward(work, 90); }

void continueLeaderStep(WalkerWork* work, int32_t heading) {
  stepAlongHeading(&work->x, &work->z, work->x, work->z, static_cast<float>(heading), work->speed);
  work->subStepsLeft -= 1;
  // The count ends the step, not the position reached; leaderWalkState then snaps to the cell. The
  // encounter countdown therefore drops once per finished step, however fast the leader moved.
  if (work->subStepsLeft < 1) {
    work->subStepsLeft = 0;
    work->state = leaderWalkState;
    markStepStart(work);
    if (g_encounterKind >= 1 && g_encounterPaused == 0) countDownEncounter();
  }
  writeLeaderTrail(work);
}

void leaderStepRight(WalkerWork* work) { continueLeaderStep(work, 0); }
void leaderStepLeft(WalkerWork* work) { continueLeaderStep(work, 180); }
void leaderStepDown(WalkerWork* work) { continueLeaderStep(work, 270); }
void leaderStepUp(WalkerWork* work) { continueLeaderStep(work, 90); }

void followerWaitState(WalkerWork* work) {
  if (!work->ahead) return;
  snapWalkerToMapCell(work);
  markStepStart(work);
  work->speed = speedByDashKey();
  int32_t heading = headingTowardAhead(work);
  work->savedFacing = work->facing;
  const WalkerWork* ahead = work->ahead;
  // Zero while the walker ahead stands, because its step start is marked again when it stops. A
  // follower thus sets off only when that walker has gone at least one of this follower's
  // sub-steps, is a full cell away and is still over a neighbouring cell.
  float moved = vecLength(vecSub(positionOf(ahead), stepStartOf(ahead)));
  float gap = vecLength(vecSub(positionOf(ahead), positionOf(work)));
  if (work->speed <= moved && gap >= CELL_SIZE && heading >= 0) {
    work->facing = static_cast<float>(heading);
    work->state = followerStepStateOf(heading);
    // The count must be set before the first sub-step, which is taken in this same frame and
    // already lowers it.
    setStepCount(work);
    continueFollowerStep(work, heading);
  }
}

void continueFollowerStep(WalkerWork* work, int32_t heading) {
  stepAlongHeading(&work->x, &work->z, work->x, work->z, static_cast<float>(heading), work->speed);
  work->subStepsLeft -= 1;
  if (work->subStepsLeft <= 0) {
    work->state = followerWaitState;
    // Marking the step start brings the measured movement back to zero, which stops the walker
    // behind as well.
    markStepStart(work);
  }
}

void followerStepRight(WalkerWork* work) { continueFollowerStep(work, 0); }
void followerStepLeft(WalkerWork* work) { continueFollowerStep(work, 180); }
void followerStepDown(WalkerWork* work) { continueFollowerStep(work, 270); }
void followerStepUp(WalkerWork* work) { continueFollowerStep(work, 90); }

void dropInLeaderState(WalkerWork* work) { landDropIn(work, waitForFollowersLanded); }
// Landed followers stay idle, so none sets off before the leader releases them all.
void dropInFollowerState(WalkerWork* work) { landDropIn(work, idleWalkerState); }

void waitForFollowersLanded(WalkerWork* work) {
  int landed = 0;
  for (int s = SLOT_PARTY_WALKER_FIRST + 1; s < SLOT_PARTY_WALKER_END; ++s)
    if (isLiveWalkerSlot(s) && taskWork<WalkerWork>(&g_taskPool[s])->y <= WALKER_GROUND_Y) ++landed;
  // The leader waits for exactly three live followers at ground height, then starts itself and
  // them in the same call.
  if (landed != WALKER_COUNT - 1) return;
  work->state = leaderWalkState;
  for (int s = SLOT_PARTY_WALKER_FIRST + 1; s < SLOT_PARTY_WALKER_END; ++s)
    if (isLiveWalkerSlot(s)) taskWork<WalkerWork>(&g_taskPool[s])->state = followerWaitState;
}

void idleWalkerState(WalkerWork*) {}
