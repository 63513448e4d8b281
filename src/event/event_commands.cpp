/*
 * Dispatches script commands through a table indexed by opcode and implements the general ones.
 * stepEvent finds the next '#', reads the opcode and calls the handler, which takes its arguments
 * from the same read position; a wait step, if registered, then replaces the runner's step until
 * it hands back to interpretStep. Handlers reach the party, map, flags and inventory through
 * shared globals. Registration has to come before the first script runs, since an empty entry is
 * silently passed over.
 */
#include "event/event_commands.h"

#include <algorithm>

#include "core/task_slots.h"
#include "event/runner_parts.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

// Static storage starts zeroed, so an opcode nobody registered has a null handler and a null wait.
EventCommand s_commands[EVENT_OPCODE_END];

constexpr uint32_t LAST_BLOCK_BYTE = EVENT_TEXT_BLOCK_SIZE - 1;
constexpr float SETUP_GROUND_Y = 0.15f;
constexpr float SETUP_CAMERA_HEADING = 270.0f;
constexpr float SETUP_CAMERA_EYE_HEIGHT = 60.0f;

// Passes the text on unchecked; this holds because stepEvent calls a handler only after it has
// found the text.
uint32_t readArg(EventRunnerWork* work) { return readNumber(&work->readPos, getEventText(work)); }

// Both labels of a branch, each buffer zero-filled first.
void readBranchLabels(EventRunnerWork* work) {
  for (char* label : work->labels) {
    // The runner's label buffers are reused by later branches, so the tail of a longer earlier
    // label must not remain.
    std::fill(label, label + EVENT_LABEL_SIZE, '\0');
    readLabel(label, &work->readPos, getEventText(work));
  }
}

void jumpToBranch(EventRunnerWork* work, int which) {
  jumpToLabel(work, getEventText(work), work->labels[which]);
}

void restoreRecord(CharacterRecord& record) {
  record.hp = record.hpMax;
  record.mp = record.mpMax;
  record.status = 0;
}

}  // namespace

// An opcode out of range is ignored without notice, and a second registration of the same opcode
// replaces the first.
void registerEventCommand(uint32_t opcode, EventHandler handler, EventStep wait) {
  if (opcode == 0 || opcode >= EVENT_OPCODE_END) return;
  s_commands[opcode] = EventCommand{handler, wait};
}

EventCommand eventCommand(uint32_t opcode) {
  if (opcode == 0 || opcode >= EVENT_OPCODE_END) return EventCommand{nullptr, nullptr};
  return s_commands[opcode];
}

void stepEvent(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  uint32_t p = work->readPos;
  while (block && p <= LAST_BLOCK_BYTE && block[p] != '#') ++p;
  // Without a further '#' the event ends here, so a script that lacks an end command still stops
  // at the end of its block.
  if (!block || p > LAST_BLOCK_BYTE) {
    work->readPos = LAST_BLOCK_BYTE;
    work->active = 0;
    return;
  }
  work->readPos = p + 1;
  const EventCommand command = eventCommand(readNumber(&work->readPos, block));
  // The arguments of an unknown opcode are left unread; the next call skips them while searching
  // for '#'. The same search recovers from a handler that returns early.
  if (!command.handler) return;
  command.handler(work);
  // Set after the handler and whatever its outcome, so a step chosen by the handler itself would
  // be overwritten.
  if (command.wait) work->step = command.wait;
}

void handleSetupPartyOp(EventRunnerWork* work) {
  // Separate declarators are initialised from left to right, which keeps the reads in script
  // order; the arguments of a single call would have no fixed order.
  const uint32_t cellX = readArg(work), cellY = readArg(work);
  const float heading = static_cast<float>(readArg(work));
  const int32_t partyMode = static_cast<int32_t>(readArg(work));
  const uint32_t count = readArg(work);
  // Must come before the loops, which would otherwise write past the two arrays.
  if (count > static_cast<uint32_t>(PARTY_MAX)) return;
  int32_t slots[PARTY_MAX] = {}, ids[PARTY_MAX] = {};
  // All slots precede all ids: a count of 2 reads slot, slot, id, id.
  for (uint32_t i = 0; i < count; ++i) slots[i] = static_cast<int32_t>(readArg(work));
  for (uint32_t i = 0; i < count; ++i) ids[i] = static_cast<int32_t>(readArg(work));
  const uint32_t cameraX = readArg(work), cameraY = readArg(work);
  const uint32_t cameraMode = readArg(work);
  // Both cells are checked before the party is touched, so a bad position leaves the present party
  // as it is.
  if (cellIndexOf(cellX, cellY) < 0 || cellIndexOf(cameraX, cameraY) < 0) return;
  if (!setUpParty(slots, ids, static_cast<int32_t>(count))) return;

  float x = static_cast<float>(cellX), z = static_cast<float>(cellY);
  cellToWorld(&x, &z);
  spawnParty(x, SETUP_GROUND_Y, z, heading, partyMode);
  float cx = static_cast<float>(cameraX), cz = static_cast<float>(cameraY);
  cellToWorld(&cx, &cz);
  // Camera mode 0 follows the leader; any other value keeps the camera fixed.
  createCamera(cx, SETUP_GROUND_Y, cz, SETUP_CAMERA_HEADING, SETUP_CAMERA_EYE_HEIGHT,
               cameraMode == 0 ? cameraFollowLeader : keepCameraFixed);
  createFieldViewTask();
  resetAfterPartySetUp();
}

void handleSetFlagOp(EventRunnerWork* work) {
  const uint32_t flag = readArg(work);
  if (flag < static_cast<uint32_t>(EVENT_FLAG_COUNT)) g_eventFlags[flag] = 1;
}

void handlePlaySoundOp(EventRunnerWork* work) {
  const uint32_t id = readArg(work);
  if (id < static_cast<uint32_t>(EFFECT_SOUND_COUNT)) requestSound(static_cast<int>(id), 0);
}

void handleWaitOp(EventRunnerWork* work) {
  work->waitFrames = static_cast<int32_t>(readArg(work));
}

void waitFramesStep(EventRunnerWork* work) {
  // Counts down before testing: 3 ends on the third call, while 0 and 1 both end on the first.
  --work->waitFrames;
  if (work->waitFrames > 0) return;
  work->waitFrames = 0;
  work->step = interpretStep;
}

// Frees just the first match in slot order, and only a party walker or map character. Other tasks
// may carry the same tag and are passed over.
void removeObjectByTag(uint32_t tag) {
  for (int i = 0; i < TASK_SLOT_COUNT; ++i) {
    TaskSlot& slot = g_taskPool[i];
    if (!slot.inUse || slot.tag != tag) continue;
    if (slot.group != GROUP_PARTY_WALKER && slot.group != GROUP_MAP_CHARACTER) continue;
    slot.inUse = 0;
    return;
  }
}

void handleRemoveObjectOp(EventRunnerWork* work) { removeObjectByTag(readArg(work)); }

void handleHealAllOp(EventRunnerWork*) {
  // The clamp keeps the loop inside the table whatever the stored count is.
  const int32_t members = std::clamp(g_partyCount, 0, PARTY_MAX);
  for (int32_t i = 0; i < members; ++i) restoreRecord(g_partyTable[i]);
  for (RosterEntry& entry : g_monsterRoster)
    if (entry.inUse) restoreRecord(entry.record);
}

void handleSetMapCellOp(EventRunnerWork* work) {
  const uint32_t x = readArg(work), y = readArg(work);
  const uint32_t code = readArg(work);
  const int32_t index = cellIndexOf(x, y);
  // The code passes through eight bits into a signed cell, so 200 is stored as -56.
  if (index >= 0 && g_mapCells) g_mapCells[index] = static_cast<int8_t>(static_cast<uint8_t>(code));
}

void handleRemoveTaggedOp(EventRunnerWork* work) { killTasksByTag(readArg(work)); }

void handleClearPassabilityOp(EventRunnerWork* work) {
  const uint32_t x = readArg(work), y = readArg(work);
  const int32_t index = cellIndexOf(x, y);
  // Changes the attribute only; the cell's code in g_mapCells stays as it was.
  if (index >= 0 && g_cellAttr) g_cellAttr[index] = CELL_FREE;
}

void handleReorderPartyOp(EventRunnerWork* work) {
  const uint32_t count = readArg(work);
  if (count < 1 || count > static_cast<uint32_t>(PARTY_MAX)) return;
  uint32_t ids[PARTY_MAX] = {};
  for (uint32_t i = 0; i < count; ++i) ids[i] = readArg(work);
  CharacterRecord copies[PARTY_MAX];
  // The records are copied first because the loop overwrites places it may still need. With ids 5,
  // 7 and the order 7, 5, place 0 takes copy 1 and place 1 takes copy 0; read from the live table,
  // record 5 would already be gone.
  for (int32_t i = 0; i < PARTY_MAX; ++i) copyCharacterRecord(copies[i], g_partyTable[i]);
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t j = 0; j < count; ++j)
      if (copies[j].id == ids[i]) {
        // An id not found among the first count records leaves its place unchanged.
        copyCharacterRecord(g_partyTable[i], copies[j]);
        break;
      }
}

void handleBranchOnFlagOp(EventRunnerWork* work) {
  uint32_t flag = readArg(work);
  readBranchLabels(work);
  // A number out of range falls back to flag 0, after the labels have been read. The second label
  // is taken when the flag is exactly 1, the first otherwise.
  if (flag >= static_cast<uint32_t>(EVENT_FLAG_COUNT)) flag = 0;
  jumpToBranch(work, g_eventFlags[flag] == 1 ? 1 : 0);
}

void handleSaveAllowedOp(EventRunnerWork* work) { g_saveAllowed = readArg(work) == 1 ? 1 : 0; }

int hasItem(uint32_t itemId) {
  for (const InventorySlot& slot : g_inventory)
    if (slot.itemId == itemId) return 1;
  return 0;
}

void handleBranchOnItemOp(EventRunnerWork* work) {
  const uint32_t item = readArg(work);
  readBranchLabels(work);
  // The second label is for a held item, the first for a missing one.
  jumpToBranch(work, hasItem(item) ? 1 : 0);
}

// Empties all slots that hold the item, whatever their amount, and leaves the gaps without moving
// other slots up.
void handleRemoveItemOp(EventRunnerWork* work) {
  const uint32_t item = readArg(work);
  for (InventorySlot& slot : g_inventory)
    if (slot.itemId == item) slot = InventorySlot{ITEM_NONE, 0};
}

void handleRebuildPassabilityOp(EventRunnerWork*) { buildPassability(); }

void handleGotoEventOp(EventRunnerWork* work) {
  const uint32_t n = readArg(work);
  const uint32_t events =
      static_cast<uint32_t>(std::clamp(g_eventCount, 0, EVENT_TEXT_BLOCK_COUNT));
  // Events count from 1 in scripts and from 0 in eventIndex, so 3 selects index 2. A number out of
  // range changes nothing and the current event goes on.
  if (n < 1 || n > events) return;
  // Restarts the search at the beginning of the block; the old position belongs to the event being
  // left.
  work->readPos = 0;
  work->eventIndex = n - 1;
}

void handleEndEventOp(EventRunnerWork* work) { work->active = 0; }

void registerScriptCommands() {
  registerEventCommand(1, handleSetupPartyOp, nullptr);
  registerEventCommand(2, handleSetFlagOp, nullptr);
  registerEventCommand(3, handlePlaySoundOp, nullptr);
  // The one command here with a wait step; the others let the script continue at its next command.
  registerEventCommand(10, handleWaitOp, waitFramesStep);
  registerEventCommand(20, handleRemoveObjectOp, nullptr);
  registerEventCommand(21, handleHealAllOp, nullptr);
  registerEventCommand(22, handleSetMapCellOp, nullptr);
  registerEventCommand(23, handleRemoveTaggedOp, nullptr);
  registerEventCommand(25, handleClearPassabilityOp, nullptr);
  registerEventCommand(27, handleReorderPartyOp, nullptr);
  registerEventCommand(33, handleBranchOnFlagOp, nullptr);
  registerEventCommand(35, handleSaveAllowedOp, nullptr);
  registerEventCommand(40, handleBranchOnItemOp, nullptr);
  registerEventCommand(41, handleRemoveItemOp, nullptr);
  registerEventCommand(47, handleRebuildPassabilityOp, nullptr);
  registerEventCommand(98, handleGotoEventOp, nullptr);
  registerEventCommand(99, handleEndEventOp, nullptr);
}
