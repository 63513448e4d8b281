#include "event/event_runner.h"

#include "core/task_slots.h"
#include "event/ending_roll.h"
#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/runner_parts.h"
#include "field/field_hooks.h"
#include "field/grid.h"
#include "field/map_change.h"
#include "field/walkers.h"
#include "state/party.h"

static_assert(sizeof(EventRunnerWork) <= TASK_WORK_SIZE);

namespace {

bool slotInUse(int slot) { return g_taskPool[slot].inUse != 0; }

// A map change (the warp) or a reload is under way: it releases the frozen
// tasks itself when its fade-in ends.
bool mapChangeRunning() {
  return taskGroupExists(GROUP_WARP) || taskGroupExists(GROUP_MAP_RELOAD);
}

}  // namespace

int startEvent(int32_t eventNumber) {
  if (eventNumber < 1 || eventNumber > g_eventCount || eventNumber > EVENT_TEXT_BLOCK_COUNT) return 0;
  if (slotInUse(SLOT_FIELD_MENU) || slotInUse(SLOT_BATTLE_CONTROLLER)) return 0;
  // Nor during a map change: the runner would freeze the change's fade, and
  // the change, still there, would keep the runner's end from letting the
  // field run again. Field enemies moving in a fade-in try again later.
  if (mapChangeRunning()) return 0;
  TaskSlot* slot = takeTaskSlot(SLOT_EVENT_RUNNER);
  if (!slot) return 0;
  startTask(slot, GROUP_EVENT_RUNNER, updateEventRunner, drawEventRunner);
  EventRunnerWork* w = taskWork<EventRunnerWork>(slot);
  *w = EventRunnerWork{};
  w->active = 1;
  w->eventIndex = static_cast<uint32_t>(eventNumber - 1);
  w->portrait = PORTRAIT_NONE;
  w->step = enterInterpreter;

  // Everything else stops; the camera, the field view and the runner run.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  setGroupTaskFlags(GROUP_CAMERA, TASK_FLAGS_RUN_BOTH);
  setGroupTaskFlags(GROUP_FIELD_VIEW, TASK_FLAGS_RUN_BOTH);
  setGroupTaskFlags(GROUP_EVENT_RUNNER, TASK_FLAGS_RUN_BOTH);
  snapPartyToGrid();
  return 1;
}

EventRunnerWork* eventRunnerWork() {
  if (!g_taskPool) return nullptr;
  TaskSlot* slot = &g_taskPool[SLOT_EVENT_RUNNER];
  if (!slot->inUse || slot->group != GROUP_EVENT_RUNNER) return nullptr;
  return taskWork<EventRunnerWork>(slot);
}

void snapPartyToGrid() {
  for (int i = SLOT_PARTY_WALKER_FIRST; i < SLOT_PARTY_WALKER_END; ++i) {
    TaskSlot* slot = &g_taskPool[i];
    if (!slot->inUse || slot->group != GROUP_PARTY_WALKER) continue;
    WalkerWork* walker = taskWork<WalkerWork>(slot);
    roundPosition(&walker->x, &walker->z, walker->x, walker->z);
    walker->subStepsLeft = 0;
    walker->speed = WALK_SPEED;
  }
}

void updateEventRunner(TaskSlot* slot) {
  EventRunnerWork* w = taskWork<EventRunnerWork>(slot);
  if (w->step) w->step(w);
  if (w->active != 0) return;
  slot->inUse = 0;
  g_encounterCountdown = g_encounterInterval;
  if (!mapChangeRunning()) setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
}

void drawEventRunner(TaskSlot* slot) {
  const EventRunnerWork* w = taskWork<EventRunnerWork>(slot);
  if (w->portrait >= 0 && w->portrait < PORTRAIT_COUNT) drawPortrait(PORTRAIT_X, w->portrait);
  if (w->frameOn == 1) drawMessageFrame(MESSAGE_X, MESSAGE_Y);
  if (w->step == runMessageStep) drawMessageText(w, MESSAGE_X, MESSAGE_Y);
  if (w->step == chooseAnswerStep) {
    drawChoiceCursor(MESSAGE_X, MESSAGE_Y, w->choice);
    drawMessageText(w, MESSAGE_X, MESSAGE_Y);
  }
  if (w->step == fadeToEnding) drawFadeOverlay(w->fadeLevel);
}

void enterInterpreter(EventRunnerWork* work) { work->step = interpretStep; }

void interpretStep(EventRunnerWork* work) { stepEvent(work); }

uint32_t measureLabel(const char* label) {
  uint32_t n = 0;
  while (n < EVENT_LABEL_SIZE && label[n] != 0) ++n;
  return n;
}

int matchLabel(const uint8_t* text, const char* label, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (text[i] != static_cast<uint8_t>(label[i])) return 0;
  return 1;
}

void jumpToLabel(EventRunnerWork* work, const uint8_t* block, const char* label) {
  constexpr uint32_t end = EVENT_TEXT_BLOCK_SIZE;
  const uint32_t length = measureLabel(label);
  if (block) {
    // A label that would run past the block's end does not match there.
    for (uint32_t p = work->readPos; p < end && p + length <= end; ++p) {
      if (block[p] != static_cast<uint8_t>(label[0])) continue;
      if (matchLabel(block + p, label, length)) {
        work->readPos = p + length;
        return;
      }
    }
  }
  work->readPos = end;  // not found: no command follows
}

void registerEventRunnerHooks() {
  g_fieldHooks.startEvent = startEvent;
  registerMessageCommands();
  registerScriptCommands();
}
