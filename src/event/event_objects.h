// Still event objects, placed by placement records and tagged with their
// event number: invisible floor triggers, whose event starts when the leader
// comes to rest on them, and talk objects, models that block their cell and
// start their event when the leader confirms from a neighbouring cell.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr float TALK_OBJECT_FACING = 270.0f;  // toward the viewer
inline constexpr float EVENT_OBJECT_VIEW_RADIUS = 4.0f;
inline constexpr float FLOOR_TRIGGER_REACH = 0.25f;

struct FloorTriggerWork;
using FloorTriggerState = void (*)(FloorTriggerWork*);

struct FloorTriggerWork {
  uint32_t alive;
  float x, y, z;  // the cell centre, y 0.0
  uint32_t eventNumber;
  FloorTriggerState state;
};

struct TalkObjectWork;
using TalkObjectState = void (*)(TalkObjectWork*);

struct TalkObjectWork {
  uint32_t alive;
  float x, y, z;  // the cell centre, y 0.15
  uint32_t tag;   // its event number
  uint32_t modelId;
  TalkObjectState state;
};

// A floor trigger in the first free slot of 40..89; 0 when they are full.
int spawnFloorTrigger(float x, float y, float z, int32_t eventNumber);
void runFloorTrigger(TaskSlot* slot);
void drawFloorTrigger(TaskSlot* slot);
// 1 when the leader stands idle within 0.25 of the trigger's point.
int isLeaderOnPoint(const FloorTriggerWork* work);
// Waits until the leader stands idle on another cell.
void triggerWaitLeave(FloorTriggerWork* work);
// Fires once the leader comes to rest on the point.
void triggerWaitStep(FloorTriggerWork* work);

// A talk object in the first free slot of 40..89, its model id read from the
// record at *pos; it occupies its cell. 0 when the slots are full.
int createTalkObject(float x, float y, float z, int32_t eventNumber, uint32_t* pos,
                     const uint8_t* block);
void updateTalkObject(TaskSlot* slot);
void drawTalkObject(TaskSlot* slot);
// The leader faces the object from its neighbouring cell.
void turnLeaderToward(const TalkObjectWork* work);
void talkObjectIdleState(TalkObjectWork* work);
// Waits until the leader has left the object's side.
void talkObjectTalkedState(TalkObjectWork* work);
