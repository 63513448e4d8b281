/*
 * Drives field walkers from the event script by their tag. Commands 11 and 28 copy their entries
 * into the runner's move lists, and runMoveList then plays one frame of each entry per call until
 * none has frames left and the interpreter takes over again. Commands 12 and 46 do their whole
 * work inside the handler and need no wait step. The lists live in the runner's work, so they last
 * from frame to frame while the move runs.
 */
#include "event/tagged_moves.h"

#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "field/grid.h"

namespace {

// Eight steps of 0.25 and four spinning steps of 0.5 both cover 2 units, and four turns of 90
// bring a spinning walker back to its first facing.
constexpr float WALK_STEP = 0.25f;
constexpr int32_t WALK_ROUND_EVERY = 8;  // frames of a cell's walk
constexpr float SPIN_STEP = 0.5f;
constexpr int32_t SPIN_ROUND_EVERY = 4;  // frames of a cell's spinning walk
constexpr float SPIN_TURN = 90.0f;
constexpr int FACE_SLOT_END = SLOT_MAP_OBJECT_END;  // 12 turns slots 0..29 only

using TaggedMove = void (*)(uint32_t tag, int32_t direction, int32_t frames);

uint32_t readArg(EventRunnerWork* work) { return readNumber(&work->readPos, getEventText(work)); }

bool isWalkerGroup(uint32_t group) {
  return group == GROUP_PARTY_WALKER || group == GROUP_MAP_CHARACTER;
}

// Calls fn with every live party walker, map character or field enemy of
// slots 0..end - 1 whose task tag is the given one.
template <class Fn>
void forTaggedWalkers(uint32_t tag, int end, Fn fn) {
  for (int s = 0; s < end; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    // The group is tested before the work is touched, because only these groups' work may be read
    // as a WalkerWork.
    if (slot->inUse && isWalkerGroup(slot->group) && slot->tag == tag)
      fn(taskWork<WalkerWork>(slot));
  }
}

void moveAlong(WalkerWork* w, int32_t direction, float distance) {
  stepAlongHeading(&w->x, &w->z, w->x, w->z, static_cast<float>(direction), distance);
}

// Fills the move lists from k x (tag, direction, frames); a count above the
// lists' size reads nothing more and moves nobody.
void readMoveList(EventRunnerWork* work) {
  const uint32_t count = readArg(work);
  // Cleared before the count is tested, so a refused list is empty and does not replay the
  // previous command's entries.
  work->moveCount = 0;
  if (count > static_cast<uint32_t>(EVENT_MOVE_MAX)) return;
  for (uint32_t i = 0; i < count; ++i) {
    work->moveTags[i] = readArg(work);
    work->moveDirections[i] = static_cast<int32_t>(readArg(work));
    work->moveFrames[i] = static_cast<int32_t>(readArg(work));
  }
  work->moveCount = static_cast<int32_t>(count);
}

// One frame of every entry with frames left; hands back once none has.
void runMoveList(EventRunnerWork* work, TaggedMove move) {
  // Entries run side by side and the longest decides the end: with 8 and 16 frames the first stops
  // after 8 calls and the step hands back in the 16th. An empty list hands back at once.
  bool done = true;
  for (int32_t i = 0; i < work->moveCount && i < EVENT_MOVE_MAX; ++i) {
    if (work->moveFrames[i] > 0) {
      // The move gets the frames left before the decrement, so a walk of 16 rounds at 16 and at 8,
      // before those steps, and not after its last one.
      move(work->moveTags[i], work->moveDirections[i], work->moveFrames[i]);
      --work->moveFrames[i];
    }
    if (work->moveFrames[i] >= 1) done = false;
  }
  if (done) work->step = interpretStep;
}

}  // namespace

void moveTaggedObjects(uint32_t tag, int32_t direction, int32_t frames) {
  forTaggedWalkers(tag, TASK_SLOT_COUNT, [&](WalkerWork* w) {
    if (frames % WALK_ROUND_EVERY == 0) roundPosition(&w->x, &w->z, w->x, w->z);
    // An off-axis direction moves nobody, yet its frames still count down, so such an entry acts
    // as a wait.
    if (isAxisDirection(direction)) {
      moveAlong(w, direction, WALK_STEP);
      w->facing = static_cast<float>(direction);
    }
    w->stepStartX = w->x;
    w->stepStartY = w->y;
    w->stepStartZ = w->z;
  });
}

void spinTaggedObjects(uint32_t tag, int32_t direction, int32_t frames) {
  forTaggedWalkers(tag, TASK_SLOT_COUNT, [&](WalkerWork* w) {
    if (frames % SPIN_ROUND_EVERY == 0) roundPosition(&w->x, &w->z, w->x, w->z);
    if (!isAxisDirection(direction)) return;
    moveAlong(w, direction, SPIN_STEP);
    w->facing += SPIN_TURN;
    // One subtraction is enough for a facing that was below 360: 270 becomes 360 and then 0.
    if (w->facing >= 360.0f) w->facing -= 360.0f;
  });
}

void faceTaggedObjects(uint32_t tag, int32_t direction) {
  if (!isAxisDirection(direction)) return;
  forTaggedWalkers(tag, FACE_SLOT_END,
                   [&](WalkerWork* w) { w->facing = static_cast<float>(direction); });
}

void placeTaggedObject(uint32_t tag, uint32_t column, uint32_t row, int32_t angle) {
  // Tested before the conversion, so a bad cell leaves the walkers where they are.
  if (cellIndexOf(column, row) < 0) return;
  float x = static_cast<float>(column), z = static_cast<float>(row);
  cellToWorld(&x, &z);
  for (int s = 0; s < TASK_SLOT_COUNT; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    if (!slot->inUse || !isWalkerGroup(slot->group)) continue;
    WalkerWork* w = taskWork<WalkerWork>(slot);
    // Compares the tag kept in the walker's work, while forTaggedWalkers compares the task slot's
    // tag.
    if (static_cast<uint32_t>(w->tag) != tag) continue;
    w->x = x;
    w->z = z;
    // The angle is stored as given, without the axis test of the other commands; the height is
    // left alone.
    w->heading = angle;
    w->facing = w->savedFacing = static_cast<float>(angle);
  }
}

void moveObjectsStep(EventRunnerWork* work) { runMoveList(work, moveTaggedObjects); }
void spinObjectsStep(EventRunnerWork* work) { runMoveList(work, spinTaggedObjects); }

void handleMoveObjectsOp(EventRunnerWork* work) {
  readMoveList(work);
  // Plays the first frame of the walk right away.
  moveObjectsStep(work);
}

void handleSpinObjectsOp(EventRunnerWork* work) {
  readMoveList(work);
  spinObjectsStep(work);
}

void handleFaceObjectsOp(EventRunnerWork* work) {
  const uint32_t count = readArg(work);
  if (count > static_cast<uint32_t>(EVENT_MOVE_MAX)) return;
  for (uint32_t i = 0; i < count; ++i) {
    // Read in its own statement because C++ does not fix the order in which call arguments are
    // evaluated, and the tag comes before the direction.
    const uint32_t tag = readArg(work);
    faceTaggedObjects(tag, static_cast<int32_t>(readArg(work)));
  }
}

void handlePlaceObjectsOp(EventRunnerWork* work) {
  struct Entry {
    uint32_t tag, column, row, angle;
  };
  uint32_t count = readArg(work);
  // Only the kept entries are read: a count of 10 reads 32 numbers and leaves the other 8 at the
  // read position.
  if (count > PLACE_OBJECTS_MAX) count = PLACE_OBJECTS_MAX;
  Entry entries[PLACE_OBJECTS_MAX];
  for (uint32_t i = 0; i < count; ++i) {
    entries[i].tag = readArg(work);
    entries[i].column = readArg(work);
    entries[i].row = readArg(work);
    entries[i].angle = readArg(work);
  }
  // Placing starts after all entries are read; when two name the same tag, the later valid one
  // wins.
  for (uint32_t i = 0; i < count; ++i)
    placeTaggedObject(entries[i].tag, entries[i].column, entries[i].row,
                      static_cast<int32_t>(entries[i].angle));
}

void registerMoveCommands() {
  registerEventCommand(11, handleMoveObjectsOp, moveObjectsStep);
  registerEventCommand(12, handleFaceObjectsOp, nullptr);
  registerEventCommand(28, handleSpinObjectsOp, spinObjectsStep);
  registerEventCommand(46, handlePlaceObjectsOp, nullptr);
}
