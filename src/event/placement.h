// Placement records: the first '$' record of each event's block decides what
// stands on the event's cells after a map load: nothing, an auto-run trigger
// (slot 101) that starts the event at once, a map character, a floor trigger
// or a talk object. A flag guard lets the next record stand only while its
// event flag is clear.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

enum EventPlacementType : uint32_t {
  PLACE_AUTO_RUN = 0,
  PLACE_MAP_CHARACTER = 1,
  PLACE_FLOOR_TRIGGER = 2,
  PLACE_TALK_OBJECT = 3,
  PLACE_FLAG_GUARD = 99,
};

inline constexpr float PLACEMENT_STANDING_Y = 0.15f;
inline constexpr float PLACEMENT_FLOOR_Y = 0.0f;

// What placement calls in the parts that own the objects it does not make
// itself. The default places nothing and answers 0.
struct PlacementHooks {
  // A map character from a type-1 record; reads its fields at *pos.
  int (*spawnNpcFromRecord)(float x, float y, float z, int32_t eventNumber, uint32_t* pos,
                            const uint8_t* block);
};
extern PlacementHooks g_placementHooks;
PlacementHooks defaultPlacementHooks();

// Visits every cell of the current map, top row first, and places the
// object of each cell's event 1..g_eventCount.
void placeEventObjects();
// Reads the first placement record at or after *pos and creates its object;
// nonzero when one was created.
int spawnEventObject(float x, float z, int32_t eventNumber, uint32_t* pos, const uint8_t* block);
// A type-99 record after its type: places the next record when its flag
// (0..99) is clear; any other flag index places nothing.
int checkEventFlagGuard(float x, float z, int32_t eventNumber, uint32_t* pos, const uint8_t* block);

struct AutoEventWork;
using AutoEventStep = void (*)(AutoEventWork*);

struct AutoEventWork {
  uint32_t alive;
  uint32_t eventNumber;
  AutoEventStep step;
};

// The auto-run trigger in slot 101; 0 when the slot is taken.
int spawnAutoEvent(int32_t eventNumber, uint32_t* pos, const uint8_t* block);
void updateAutoEvent(TaskSlot* slot);
void drawAutoEvent(TaskSlot* slot);
// Starts the event (whether or not it is refused, the trigger is done).
void runAutoEvent(AutoEventWork* work);
