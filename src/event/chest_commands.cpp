/*
 * Hands a script's chest arguments to a newly created chest task, then holds the runner until no
 * chest task is live.
 */
#include "event/chest_commands.h"

#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "field/treasure_chest.h"

void openChest(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return;
  ChestWork* chest = createChestTask();
  if (!chest) return;
  // Points into the runner's work, so the reads below move the script itself on and must keep the
  // argument order.
  uint32_t* pos = &work->readPos;
  chest->mode = readNumber(pos, block);
  if (chest->mode != CHEST_GOLD)
    chest->itemId = readNumber(pos, block);
  else
    chest->goldAmount = readNumber(pos, block);
  chest->cellColumn = readNumber(pos, block);
  chest->cellRow = readNumber(pos, block);
  chest->modelTag = readNumber(pos, block);
  chest->flag = readNumber(pos, block);
}

void waitChestDone(EventRunnerWork* work) {
  if (!isChestTaskLive()) work->step = interpretStep;
}

void registerChestCommands() { registerEventCommand(OP_OPEN_CHEST, openChest, waitChestDone); }
