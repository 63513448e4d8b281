/*
 * Connects three script commands to the pulse tint and the sliding trap. Each handler takes its
 * numbers from the runner's block and passes them to the field code, and only the trap command has
 * a wait step, which holds the script while a trap is live.
 */
#include "event/trap_commands.h"

#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "field/pulse_tint.h"
#include "field/sliding_trap.h"

void startPulseTint(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return;
  // Script numbers have at most six digits, so the interval fits an int32.
  startPulseTintWith(static_cast<int32_t>(readNumber(&work->readPos, block)));
}

void stopPulseTint(EventRunnerWork*) { stopPulseTintTask(); }

int createSlidingTrapOp(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  if (!block) return 0;
  uint32_t* pos = &work->readPos;
  // One statement per number keeps the script's order of column, row and direction.
  const uint32_t column = readNumber(pos, block);
  const uint32_t row = readNumber(pos, block);
  const int32_t direction = static_cast<int32_t>(readNumber(pos, block));
  return createSlidingTrap(column, row, direction) ? 1 : 0;
}

void waitTrapsGone(EventRunnerWork* work) {
  if (!isSlidingTrapLive()) work->step = interpretStep;
}

namespace {
// Drops the result to fit the handler's type; if no trap is live, waitTrapsGone hands back on its
// first call.
void handleSlidingTrapOp(EventRunnerWork* work) { createSlidingTrapOp(work); }
}  // namespace

void registerTrapCommands() {
  registerEventCommand(OP_START_PULSE_TINT, startPulseTint, nullptr);
  registerEventCommand(OP_STOP_PULSE_TINT, stopPulseTint, nullptr);
  registerEventCommand(OP_SLIDING_TRAP, handleSlidingTrapOp, waitTrapsGone);
}
