/*
 * Reads the numbers of the three map change commands and starts the matching change task. All
 * numbers are read into an array first, because the script's order differs from the order of the
 * start functions' parameters. When the event has no block, a command returns before it changes
 * anything.
 */
#include "event/warp_commands.h"

#include "event/event_commands.h"
#include "event/event_runner.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "field/map_change.h"
#include "field/map_data.h"
#include "sound/sound.h"

namespace {

// Reads n numbers at the runner's read position; false when the runner's
// event has no block.
bool readNumbers(EventRunnerWork* work, int32_t* out, int n) {
  const uint8_t* block = getEventText(work);
  if (!block) return false;
  for (int i = 0; i < n; ++i) out[i] = static_cast<int32_t>(readNumber(&work->readPos, block));
  return true;
}

// The order of the seven numbers of a move.
enum MoveArg { MAP, INSTANT, PARTY_MODE, CELL_X, DROP, CELL_Z, HEADING, MOVE_ARG_COUNT };

}  // namespace

void cmdMoveToMap(EventRunnerWork* work) {
  int32_t a[MOVE_ARG_COUNT];
  if (!readNumbers(work, a, MOVE_ARG_COUNT)) return;
  const int32_t map = clampMapIndex(a[MAP]);
  // Set here before the warp starts; the other two commands leave g_currentMap alone and only pass
  // the map on.
  g_currentMap = map;
  stopAllEffects();
  startWarp(a[CELL_X], a[DROP], a[CELL_Z], a[HEADING], map, static_cast<uint32_t>(a[INSTANT]),
            a[PARTY_MODE]);
}

void cmdReloadMap(EventRunnerWork* work) {
  int32_t map = 0;
  if (!readNumbers(work, &map, 1)) return;
  startMapReload(0, clampMapIndex(map));
}

void cmdMoveToMapWithObject(EventRunnerWork* work) {
  // Fourteen numbers in one read: a[0] to a[6] are the move and a[7] to a[13] the object, which is
  // where o points.
  int32_t a[MOVE_ARG_COUNT + 7];
  if (!readNumbers(work, a, MOVE_ARG_COUNT + 7)) return;
  const int32_t* o = a + MOVE_ARG_COUNT;
  const WarpObject object{o[0], o[1], o[2], o[3], o[4], o[5], o[6]};
  startWarpWithObject(a[CELL_X], a[DROP], a[CELL_Z], a[HEADING], clampMapIndex(a[MAP]),
                      static_cast<uint32_t>(a[INSTANT]), a[PARTY_MODE], object);
}

void registerWarpCommands() {
  registerEventCommand(OP_MOVE_TO_MAP, cmdMoveToMap, nullptr);
  registerEventCommand(OP_RELOAD_MAP, cmdReloadMap, nullptr);
  registerEventCommand(OP_MOVE_TO_MAP_WITH_OBJECT, cmdMoveToMapWithObject, nullptr);
}
