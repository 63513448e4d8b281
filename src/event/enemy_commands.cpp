/*
 * Turns script numbers into calls on the field enemies. The commands have no wait step, so the
 * script carries on without waiting for the enemies.
 */
#include "event/enemy_commands.h"

#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "field/field_enemies.h"
#include "field/grid.h"

void cmdSetEnemyState(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return;
  const uint32_t event = readNumber(&work->readPos, block);
  const uint32_t mode = readNumber(&work->readPos, block);
  setEnemyStateByEvent(static_cast<int32_t>(event), static_cast<int32_t>(mode));
}

void scriptSpawnTimedNpc(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  // Both checks come before the reads, because a partly read command would leave the position
  // among its arguments.
  if (!block || !hasFreeEnemySlot()) return;
  uint32_t a[5];
  for (uint32_t& v : a) v = readNumber(&work->readPos, block);
  const uint32_t model = a[0], tag = a[1], column = a[2], row = a[3], angle = a[4];
  // Here the five numbers are already consumed, so a cell off the map drops the spawn and the
  // script continues behind them.
  if (cellIndexOf(column, row) < 0) return;
  float x = static_cast<float>(column), z = static_cast<float>(row);
  // Converts in place: x and z enter as column and row and leave as world coordinates.
  cellToWorld(&x, &z);
  spawnDormantEnemy(x, z, static_cast<float>(angle), static_cast<int32_t>(model),
                    static_cast<int32_t>(tag));
}

void scriptStartNpcCountdown(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return;
  startCountdownOfTag(static_cast<int32_t>(readNumber(&work->readPos, block)));
}

void registerEnemyCommands() {
  registerEventCommand(OP_SET_ENEMY_STATE, cmdSetEnemyState, nullptr);
  registerEventCommand(OP_SPAWN_DORMANT_ENEMY, scriptSpawnTimedNpc, nullptr);
  registerEventCommand(OP_START_ENEMY_COUNTDOWN, scriptStartNpcCountdown, nullptr);
}
