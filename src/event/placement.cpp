/*
 * Turns the map's event cells into live objects. placeEventObjects walks the grid and hands each
 * cell's event block to spawnEventObject, which reads the record's type and leaves the rest to the
 * maker of that type. One read position travels through the chain by pointer, so a passed guard
 * leaves it where the search for the next record goes on. The auto-run trigger has its task here
 * too: its first update starts the event and gives the slot back.
 */
#include "event/placement.h"

#include "core/task_slots.h"
#include "event/event_objects.h"
#include "event/event_text.h"
#include "field/field_hooks.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "state/party.h"

namespace {

int noMapCharacter(float, float, float, int32_t, uint32_t*, const uint8_t*) { return 0; }

// Moves *pos behind the next '$' of the block; false when there is none.
bool findRecord(uint32_t* pos, const uint8_t* block) {
  for (uint32_t p = *pos; p < static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE); ++p) {
    if (block[p] == '$') {
      *pos = p + 1;
      return true;
    }
  }
  *pos = EVENT_TEXT_BLOCK_SIZE;
  return false;
}

// Reads a guard's flag index: true when the guarded record may stand.
bool guardPasses(uint32_t* pos, const uint8_t* block) {
  uint32_t flag = readNumber(pos, block);
  // The index comes from script text, so the range test has to stand before the array read.
  return flag < static_cast<uint32_t>(EVENT_FLAG_COUNT) && g_eventFlags[flag] == 0;
}

}  // namespace

PlacementHooks defaultPlacementHooks() { return PlacementHooks{noMapCharacter}; }

PlacementHooks g_placementHooks = defaultPlacementHooks();

void placeEventObjects() {
  if (!g_mapEventCells || g_mapWidth <= 0 || g_mapHeight <= 0) return;
  // The product is taken in 64 bits because two large int32 sizes could overflow before the limit
  // is tested.
  if (static_cast<int64_t>(g_mapWidth) * g_mapHeight > MAP_CELLS_MAX) return;
  for (int32_t r = 0; r < g_mapHeight; ++r) {
    for (int32_t c = 0; c < g_mapWidth; ++c) {
      int32_t n = g_mapEventCells[r * g_mapWidth + c];
      // Only events with a decoded block are placed.
      if (n < 1 || n > g_eventCount || n > EVENT_TEXT_BLOCK_COUNT) continue;
      const uint8_t* block = eventBlock(static_cast<uint32_t>(n - 1));
      // A null block ends the whole pass, not just this cell.
      if (!block) return;
      float x = static_cast<float>(c), z = static_cast<float>(r);
      cellToWorld(&x, &z);
      // Each cell reads its block from the start, so an event on three cells is tried three times.
      uint32_t pos = 0;
      spawnEventObject(x, z, n, &pos, block);
    }
  }
}

int spawnEventObject(float x, float z, int32_t eventNumber, uint32_t* pos, const uint8_t* block) {
  if (!block) return 0;
  // Guards chain: each one that passes hands on to the next record.
  for (;;) {
    // Each search moves *pos past another '$', so a chain of guards must end at the block's end.
    // With type 99, flag 12 and then a type 3 record, a clear flag 12 leads to the talk object and
    // a set one returns 0.
    if (!findRecord(pos, block)) return 0;
    uint32_t type = readNumber(pos, block);
    switch (type) {
      case PLACE_AUTO_RUN:
        return spawnAutoEvent(eventNumber, pos, block);
      case PLACE_MAP_CHARACTER:
        return g_placementHooks.spawnNpcFromRecord(x, PLACEMENT_STANDING_Y, z, eventNumber, pos,
                                                   block);
      case PLACE_FLOOR_TRIGGER:
        return spawnFloorTrigger(x, PLACEMENT_FLOOR_Y, z, eventNumber);
      case PLACE_TALK_OBJECT:
        return createTalkObject(x, PLACEMENT_STANDING_Y, z, eventNumber, pos, block);
      case PLACE_FLAG_GUARD:
        if (!guardPasses(pos, block)) return 0;
        break;
      default:
        return 0;
    }
  }
}

// Expects *pos just behind the type number, at the flag index.
int checkEventFlagGuard(float x, float z, int32_t eventNumber, uint32_t* pos, const uint8_t* block) {
  if (!block || !guardPasses(pos, block)) return 0;
  return spawnEventObject(x, z, eventNumber, pos, block);
}

int spawnAutoEvent(int32_t eventNumber, uint32_t*, const uint8_t*) {
  TaskSlot* slot = takeTaskSlot(SLOT_AUTO_RUN_EVENT);
  if (!slot) return 0;
  startTask(slot, GROUP_AUTO_RUN_EVENT, updateAutoEvent, drawAutoEvent);
  slot->tag = static_cast<uint32_t>(eventNumber);
  AutoEventWork* w = taskWork<AutoEventWork>(slot);
  w->alive = 1;
  w->eventNumber = static_cast<uint32_t>(eventNumber);
  w->step = runAutoEvent;
  return 1;
}

void updateAutoEvent(TaskSlot* slot) {
  AutoEventWork* w = taskWork<AutoEventWork>(slot);
  if (w->step) w->step(w);
  // Tested after the step, so the slot is freed in the same update in which the step clears alive.
  if (w->alive == 0) slot->inUse = 0;
}

void drawAutoEvent(TaskSlot*) {}

void runAutoEvent(AutoEventWork* work) {
  // A refused event is lost until the map is loaded again.
  g_fieldHooks.startEvent(static_cast<int32_t>(work->eventNumber));
  work->alive = 0;
}
