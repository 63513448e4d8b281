/*
 * Runs the party's boat as one task whose state function changes with the trip: the members walk
 * aboard, the boat sails under the arrow keys one cell step at a time, and the members step off
 * onto free ground, which ends the task. The boat moves the walkers itself, so their own states
 * are idled at boarding and given back on landing. A member's subStepsLeft equal to BOAT_SUB_STEPS
 * means that it stands between steps, and boarding, the count of members aboard and landing all
 * depend on that.
 */
#include "field/boat.h"

#include "core/keyboard.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/menu_widgets.h"
#include "sound/sound.h"
#include "state/inventory.h"

namespace {

int noMenu() { return 0; }

// The live party walker of slot 0..3, else null.
WalkerWork* partyWalker(int slot) {
  // The group test keeps a slot used by some other task from being read as a WalkerWork.
  TaskSlot& s = g_taskPool[slot];
  if (!s.inUse || s.group != GROUP_PARTY_WALKER) return nullptr;
  return taskWork<WalkerWork>(&s);
}

int liveWalkerCount() {
  int n = 0;
  for (int i = 0; i < WALKER_COUNT; ++i)
    if (partyWalker(i)) ++n;
  return n;
}

void turnWalker(WalkerWork* w, int32_t heading) {
  w->heading = heading;
  w->facing = static_cast<float>(heading);
  w->savedFacing = w->facing;
}

void moveAlong(float* x, float* z, int32_t heading, float distance) {
  stepAlongHeading(x, z, *x, *z, static_cast<float>(heading), distance);
}

// One frame of a walker's walk toward the cell of its target: a step starts
// only toward a neighbouring cell of the same row or column.
void startBoardingStep(WalkerWork* w, float tx, float tz) {
  int32_t own = cellIndexAt(w->x, w->z);
  int32_t other = cellIndexAt(tx, tz);
  if (own < 0 || other < 0) return;
  // Cells are numbered row by row. With a map 20 wide, from cell 45 the target 46 gives -1 and
  // heading 0, and the target 65 gives -20 and heading 270.
  int32_t d = own - other;
  // Without this test the end of one row would count as next to the start of the following one: 59
  // and 60 differ by 1 but lie in rows 2 and 3.
  bool sameRow = own / g_mapWidth == other / g_mapWidth;
  int32_t heading;
  if (d == -1 && sameRow)
    heading = 0;
  else if (d == 1 && sameRow)
    heading = 180;
  else if (d == -g_mapWidth)
    heading = 270;
  else if (d == g_mapWidth)
    heading = 90;
  else
    return;
  w->heading = heading;
  w->facing = static_cast<float>(heading);
  moveAlong(&w->x, &w->z, heading, BOAT_SPEED);
  // Leaving the full count marks the walker as being in a step, so the next frame continues this
  // heading without looking at the target.
  w->subStepsLeft -= 1;
}

void continueBoardingStep(WalkerWork* w) {
  moveAlong(&w->x, &w->z, w->heading, BOAT_SPEED);
  w->subStepsLeft -= 1;
  // The refilled count lets the next frame choose a new step.
  if (w->subStepsLeft < 1) w->subStepsLeft = BOAT_SUB_STEPS;
}

void moveMemberTowardBoat(WalkerWork* w, float tx, float tz) {
  if (w->subStepsLeft == BOAT_SUB_STEPS)
    startBoardingStep(w, tx, tz);
  else
    continueBoardingStep(w);
}

BoatStateFn boatStepStateOf(int32_t heading) {
  switch (heading) {
    case 0: return boatStepRight;
    case 180: return boatStepLeft;
    case 270: return boatStepDown;
    default: return boatStepUp;
  }
}

void beginBoatStep(BoatWork* boat, int32_t heading) {
  boat->heading = heading;
  moveAlong(&boat->x, &boat->z, heading, BOAT_SPEED);
  boat->state = boatStepStateOf(heading);
  boat->subStepsLeft -= 1;
}

void continueBoatStep(BoatWork* boat, int32_t heading) {
  moveAlong(&boat->x, &boat->z, heading, BOAT_SPEED);
  boat->subStepsLeft -= 1;
  // The keys are read only in sailBoat, so a started step runs to its end on its heading.
  if (boat->subStepsLeft < 1) boat->state = sailBoat;
  // Comes after the move, so that the members do not trail the boat by a frame.
  placeMembersOnBoat(boat->x, boat->z, boat->heading);
}

}  // namespace

BoatHooks defaultBoatHooks() { return BoatHooks{noMenu}; }

BoatHooks g_boatHooks = defaultBoatHooks();

void registerBoatHooks() {
  // Resets the hook table, so a menu hook has to be installed after this call.
  g_boatHooks = defaultBoatHooks();
  g_walkerHooks.hasBoatItem = hasBoatItem;
  g_walkerHooks.boardBoat = boardBoat;
}

int hasBoatItem() {
  for (const InventorySlot& s : g_inventory)
    if (s.itemId == BOAT_ITEM_ID) return 1;
  return 0;
}

void boardBoat(float x, float y, float z, float heading) {
  // With the boat's slot taken no boat could carry the idled walkers.
  if (g_taskPool[SLOT_BOAT].inUse) return;
  int32_t h = static_cast<int32_t>(heading);
  for (int i = 0; i < WALKER_COUNT; ++i) {
    WalkerWork* w = partyWalker(i);
    if (!w) continue;
    roundPosition(&w->x, &w->z, w->x, w->z);
    // A full count lets every member begin a boarding step on the boat's first update.
    w->subStepsLeft = BOAT_SUB_STEPS;
    w->state = idleWalkerState;
    turnWalker(w, h);
  }
  // The boat appears one cell further along the heading. sailBoat lands only on free cells, so
  // freeing this one lets the party come back here.
  setCellAttr(x, z, CELL_FREE);
  float bx, bz;
  polarOffset(&bx, &bz, x, z, heading, CELL_SIZE);
  createBoat(bx, y, bz, h, BOAT_TILE);
  requestSound(SOUND_MIZU08, 0);
}

int createBoat(float x, float y, float z, int32_t heading, int32_t tile) {
  TaskSlot* slot = takeTaskSlot(SLOT_BOAT);
  if (!slot) return 0;
  startTask(slot, GROUP_BOAT, updateBoat, drawBoat);
  BoatWork* b = taskWork<BoatWork>(slot);
  b->alive = 1;
  b->x = x;
  b->y = y;
  b->z = z;
  b->heading = heading;
  b->tile = tile;
  // sailBoat fills the count before each step, so it can start at zero.
  b->subStepsLeft = 0;
  b->state = waitBoarding;
  return 1;
}

void updateBoat(TaskSlot* slot) { runStateTask<BoatWork>(slot); }

void drawBoat(TaskSlot* slot) {
  const BoatWork* b = taskWork<BoatWork>(slot);
  drawGroundSquare(platform::Vec3{b->x, b->y, b->z}, b->y, BOAT_HALF_SIZE, b->tile);
}

void waitBoarding(BoatWork* boat) {
  // The first live member heads for the boat and each later one for the member before it, at the
  // position that one has just reached, so they file aboard.
  float tx = boat->x, tz = boat->z;
  for (int i = 0; i < WALKER_COUNT; ++i) {
    WalkerWork* w = partyWalker(i);
    if (!w) continue;
    moveMemberTowardBoat(w, tx, tz);
    w->stepStartX = w->x;
    w->stepStartY = w->y;
    w->stepStartZ = w->z;
    tx = w->x;
    tz = w->z;
  }
  int live = liveWalkerCount();
  // Without the live > 0 test an absent party would count as complete, 0 of 0, and the boat would
  // sail empty.
  if (live > 0 && countMembersOnBoatCell(boat->x, boat->z) == live) {
    boat->state = sailBoat;
    placeMembersOnBoat(boat->x, boat->z, boat->heading);
  }
}

void sailBoat(BoatWork* boat) {
  // An answer of 1 skips steering for this frame.
  if (g_boatHooks.openFieldMenuOnKeyNoSave() == 1) return;
  static constexpr struct {
    int key;
    int32_t heading;
  } STEER[] = {{KEY_RIGHT, 0}, {KEY_LEFT, 180}, {KEY_DOWN, 270}, {KEY_UP, 90}};
  // The first held key in table order wins, so right and up together steer right.
  for (const auto& s : STEER) {
    if (!keyHeld(s.key)) continue;
    // The heading changes even when the cell ahead is blocked, so the boat and its members turn on
    // the spot.
    boat->heading = s.heading;
    // Must precede beginBoatStep, which already uses up the first sub-step.
    boat->subStepsLeft = BOAT_SUB_STEPS;
    int32_t a = probeCellAhead(boat->x, boat->z, s.heading);
    if (a == CELL_FREE)
      boat->state = disembark;
    else if (a == CELL_WATER)
      beginBoatStep(boat, s.heading);
    break;
  }
  placeMembersOnBoat(boat->x, boat->z, boat->heading);
}

void boatStepRight(BoatWork* boat) { continueBoatStep(boat, 0); }
void boatStepLeft(BoatWork* boat) { continueBoatStep(boat, 180); }
void boatStepDown(BoatWork* boat) { continueBoatStep(boat, 270); }
void boatStepUp(BoatWork* boat) { continueBoatStep(boat, 90); }

void disembark(BoatWork* boat) {
  int landed = 0, live = 0;
  for (int i = 0; i < WALKER_COUNT; ++i) {
    WalkerWork* w = partyWalker(i);
    if (!w) continue;
    ++live;
    moveAlong(&w->x, &w->z, boat->heading, BOAT_SPEED);
    w->facing = static_cast<float>(boat->heading);
    w->savedFacing = w->facing;
    // The members came aboard with a full count and sailing does not change it, so they all land
    // in the same frame.
    w->subStepsLeft -= 1;
    if (w->subStepsLeft < 1) {
      w->subStepsLeft = 0;
      ++landed;
    }
  }
  // No walker gets its own state back before the last one has landed. With no live walker the test
  // is 0 < 0 and the boat ends at once.
  if (landed < live) return;
  for (int i = 0; i < WALKER_COUNT; ++i) {
    WalkerWork* w = partyWalker(i);
    if (!w) continue;
    w->subStepsLeft = 0;
    roundPosition(&w->x, &w->z, w->x, w->z);
    // Slot 0 takes the keys again as leader and the others go back to following.
    w->state = i == 0 ? leaderWalkState : followerWaitState;
  }
  boat->alive = 0;
  requestSound(SOUND_MIZU08, 0);
}

int countMembersOnBoatCell(float x, float z) {
  int32_t cell = cellIndexAt(x, z);
  int n = 0;
  for (int i = 0; i < WALKER_COUNT; ++i) {
    const WalkerWork* w = partyWalker(i);
    // A walker in mid-step over the cell does not count yet. The cell >= 0 test keeps two
    // positions outside the map from matching each other.
    if (w && w->subStepsLeft == BOAT_SUB_STEPS && cell >= 0 && cellIndexAt(w->x, w->z) == cell)
      ++n;
  }
  return n;
}

void placeMembersOnBoat(float x, float z, int32_t heading) {
  for (int i = 0; i < WALKER_COUNT; ++i) {
    WalkerWork* w = partyWalker(i);
    if (!w) continue;
    w->x = x;
    w->z = z;
    // The step's start moves along with the position; the height is left as it was.
    w->stepStartX = x;
    w->stepStartZ = z;
    turnWalker(w, heading);
  }
}
