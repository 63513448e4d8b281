// Map characters from the event scripts: the type-1 placement record and
// the script command that puts a character on any cell.
#pragma once

#include <cstdint>

#include "event/event_runner.h"

// A character from a type-1 record (model id, angle, behaviour kind read at
// *pos), tagged with its event number. It begins mid-walk: a wanderer
// occupies its cell and talks only once its first walk has ended.
int spawnNpcFromRecord(float x, float y, float z, int32_t eventNumber, uint32_t* pos,
                       const uint8_t* block);
// 32: model id, tag, behaviour kind, column, row, angle; a character on
// that cell's centre, or nothing when the cell lies outside the map.
void scriptSpawnNpc(EventRunnerWork* work);
