/*
 * Places floor triggers and talk objects in shared task slots and starts their events through the
 * startEvent hook. Each object is a two-state machine: one state waits for the leader to start the
 * event, the other waits for the leader to go away, so one visit asks for the event once. The
 * hook's answer is not used, so a refused event also has to be approached again. A talk object
 * also keeps its map cell marked as occupied for as long as it lives.
 */
#include "event/event_objects.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_text.h"
#include "field/field_hooks.h"
#include "field/grid.h"
#include "field/map_characters.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

// Standing still on a cell under the player's keys.
bool isIdle(const WalkerWork* w) { return w->subStepsLeft == 0 && w->state == leaderWalkState; }

float distance(float a, float b) { return a > b ? a - b : b - a; }


}  // namespace

int spawnFloorTrigger(float x, float y, float z, int32_t eventNumber) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return 0;
  startTask(slot, GROUP_FLOOR_TRIGGER, runFloorTrigger, drawFloorTrigger);
  slot->tag = static_cast<uint32_t>(eventNumber);
  FloorTriggerWork* w = taskWork<FloorTriggerWork>(slot);
  w->alive = 1;
  w->x = x;
  w->y = y;
  w->z = z;
  w->eventNumber = static_cast<uint32_t>(eventNumber);
  // It begins in the leaving state, so a trigger placed under the leader does not fire until the
  // leader has gone and come back.
  w->state = triggerWaitLeave;
  return 1;
}

void runFloorTrigger(TaskSlot* slot) { runStateTask<FloorTriggerWork>(slot); }

void drawFloorTrigger(TaskSlot*) {}

int isLeaderOnPoint(const FloorTriggerWork* work) {
  const WalkerWork* w = leaderWalker();
  if (!w || !isIdle(w)) return 0;
  // Each axis is tested by itself, so the reach is a box and not a circle; a difference of exactly
  // 0.25 still counts.
  return distance(w->x, work->x) <= FLOOR_TRIGGER_REACH &&
                 distance(w->z, work->z) <= FLOOR_TRIGGER_REACH &&
                 distance(work->y, w->y) <= FLOOR_TRIGGER_REACH
             ? 1
             : 0;
}

void triggerWaitLeave(FloorTriggerWork* work) {
  const WalkerWork* w = leaderWalker();
  if (!w || cellIndexAt(w->x, w->z) == cellIndexAt(work->x, work->z)) return;
  // The leader must also come to rest on the other cell; while it is still walking, the trigger is
  // not armed.
  if (isIdle(w)) work->state = triggerWaitStep;
}

void triggerWaitStep(FloorTriggerWork* work) {
  if (!isLeaderOnPoint(work)) return;
  // Whether the event starts or is refused, the leader must leave first.
  g_fieldHooks.startEvent(static_cast<int32_t>(work->eventNumber));
  work->state = triggerWaitLeave;
}

int createTalkObject(float x, float y, float z, int32_t eventNumber, uint32_t* pos,
                     const uint8_t* block) {
  // Read before the slot is asked for, so *pos is past the model id even when no slot is free.
  uint32_t model = readNumber(pos, block);
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return 0;
  startTask(slot, GROUP_TALK_OBJECT, updateTalkObject, drawTalkObject);
  slot->tag = static_cast<uint32_t>(eventNumber);
  TalkObjectWork* w = taskWork<TalkObjectWork>(slot);
  w->alive = 1;
  w->x = x;
  w->y = y;
  w->z = z;
  w->tag = static_cast<uint32_t>(eventNumber);
  w->modelId = model;
  w->state = talkObjectIdleState;
  // Blocks the cell at once, without waiting for the first update.
  setCellAttr(x, z, CELL_OCCUPIED);
  return 1;
}

void updateTalkObject(TaskSlot* slot) {
  TalkObjectWork* w = taskWork<TalkObjectWork>(slot);
  // Set again on each update, so the cell is blocked again if something else has changed it since.
  setCellAttr(w->x, w->z, CELL_OCCUPIED);
  if (w->state) w->state(w);
  if (w->alive == 0) {
    slot->inUse = 0;
    // Must come after the mark at the top of this function, which would otherwise leave the cell
    // blocked with no object on it.
    setCellAttr(w->x, w->z, CELL_FREE);
  }
}

void drawTalkObject(TaskSlot* slot) {
  TalkObjectWork* w = taskWork<TalkObjectWork>(slot);
  if (!isSphereInView(w->x, w->y, w->z, EVENT_OBJECT_VIEW_RADIUS)) return;
  // A model id the data set does not hold draws nothing.
  if (w->modelId >= static_cast<uint32_t>(MESH_COUNT)) return;
  float facing = TALK_OBJECT_FACING;
  platform::Matrix world;
  buildWorldMatrix(&world, platform::Vec3{w->x, w->y, w->z}, &facing);
  drawMesh(&g_meshes[w->modelId], world);
}

// Turns by the difference in cell index: 1 is the next column and g_mapWidth the next row. On a
// map 20 cells wide, 20 gives 270 degrees and -20 gives 90. An offset of 0 or any other value
// leaves the facing as it is.
void turnLeaderToward(const TalkObjectWork* work) {
  WalkerWork* w = leaderWalker();
  if (!w) return;
  int32_t d = cellOffsetFromLeader(work->x, work->z);
  if (d == 0) return;
  if (d == 1)
    w->facing = 0.0f;
  else if (d == -1)
    w->facing = 180.0f;
  else if (d == g_mapWidth)
    w->facing = 270.0f;
  else if (d == -g_mapWidth)
    w->facing = 90.0f;
}

void talkObjectIdleState(TalkObjectWork* work) {
  if (!isLeaderAdjacent(work->x, work->z) || !confirmKeyPressed()) return;
  // Done before the event is asked for, so the leader already faces the object when it opens, and
  // turns even if it is refused.
  turnLeaderToward(work);
  // Refused or not, the object waits until the leader has left its side.
  g_fieldHooks.startEvent(static_cast<int32_t>(work->tag));
  work->state = talkObjectTalkedState;
}

void talkObjectTalkedState(TalkObjectWork* work) {
  // Until then, confirming again beside the object, for instance just after its last message, does
  // not repeat the event.
  if (!isLeaderAdjacent(work->x, work->z)) work->state = talkObjectIdleState;
}
