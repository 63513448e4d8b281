#include "event/party_commands.h"

#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_setup.h"
#include "field/walkers.h"

void setPartyControl(int32_t mode) {
  for (int s = SLOT_PARTY_WALKER_FIRST; s < SLOT_PARTY_WALKER_END; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    if (!slot->inUse) continue;
    WalkerWork* w = taskWork<WalkerWork>(slot);
    if (mode != 0)
      w->state = idleWalkerState;
    else
      w->state = s == SLOT_PARTY_WALKER_FIRST ? leaderWalkState : followerWaitState;
  }
}

void handlePartyControlOp(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return;
  setPartyControl(static_cast<int32_t>(readNumber(&work->readPos, block)));
}

void registerPartyCommands() { registerEventCommand(7, handlePartyControlOp, nullptr); }
