/*
 * Creates map characters from two sources: a placement record, whose position the caller supplies,
 * and script command 32, which names a cell. Both read their numbers in a fixed order and hand
 * them to the field's character functions.
 */
#include "event/npc_commands.h"

#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "event/placement.h"
#include "field/grid.h"
#include "field/map_characters.h"

namespace {

constexpr int32_t RECORD_SUB_STEPS = 8;
constexpr float NPC_GROUND_Y = 0.15f;

}  // namespace

int spawnNpcFromRecord(float x, float y, float z, int32_t eventNumber, uint32_t* pos,
                       const uint8_t* block) {
  // All three numbers are read before the spawn, so *pos is past them even when it fails.
  const uint32_t model = readNumber(pos, block);
  const uint32_t angle = readNumber(pos, block);
  const uint32_t kind = readNumber(pos, block);
  WalkerWork* w = spawnMapCharacter(x, y, z, static_cast<float>(angle), static_cast<int32_t>(model),
                                    eventNumber, static_cast<int32_t>(kind));
  if (!w) return 0;
  w->subStepsLeft = RECORD_SUB_STEPS;
  return 1;
}

void scriptSpawnNpc(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return;
  uint32_t a[6];
  // All six are read before the cell is checked, so a refused cell still leaves readPos behind the
  // arguments.
  for (uint32_t& v : a) v = readNumber(&work->readPos, block);
  const uint32_t model = a[0], tag = a[1], kind = a[2], column = a[3], row = a[4], angle = a[5];
  if (cellIndexOf(column, row) < 0) return;
  float x = static_cast<float>(column), z = static_cast<float>(row);
  // Turns column and row into world coordinates in place.
  cellToWorld(&x, &z);
  spawnNpc(x, NPC_GROUND_Y, z, static_cast<float>(angle), static_cast<int32_t>(model),
           static_cast<int32_t>(tag), static_cast<int32_t>(kind));
}

void registerNpcCommands() {
  g_placementHooks.spawnNpcFromRecord = spawnNpcFromRecord;
  registerEventCommand(32, scriptSpawnNpc, nullptr);
}
