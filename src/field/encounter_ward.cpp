/*
 * Holds off random battles for a number of leader steps by refilling the encounter countdown as
 * long as it runs. One task in a fixed slot does the work: its tick reads the leader's sub-steps
 * to count, and its draw shows what is left. A battle ends it at once; a used-up count ends it
 * with a message when the leader stands.
 */
#include "field/encounter_ward.h"

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "render/digits.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "state/party.h"

namespace {

constexpr float WARD_LABEL_RECT[4] = {179.0f, 1186.0f, 274.0f, 1200.0f};
constexpr float WARD_MESSAGE_Y = 366.0f;
constexpr auto WARD_END_TEXT = glyphs::codesOf(U"まよけのこうかが　きれた");
static_assert(WARD_END_TEXT.size() == 12);

}  // namespace

int startEncounterWard(int32_t steps) {
  TaskSlot* slot = &g_taskPool[SLOT_ENCOUNTER_WARD];
  // A running ward is cleared and taken over.
  slot->inUse = 0;
  // The take relies on the clear above, since a slot in use is refused. The task pool must already
  // exist.
  slot = takeTaskSlot(SLOT_ENCOUNTER_WARD);
  startTask(slot, GROUP_ENCOUNTER_WARD, updateEncounterWard, drawEncounterWard);
  EncounterWardWork* w = taskWork<EncounterWardWork>(slot);
  w->alive = 1;
  w->steps = steps;
  w->state = tickEncounterWard;
  return 1;
}

void updateEncounterWard(TaskSlot* slot) { runStateTask<EncounterWardWork>(slot); }

void drawEncounterWard(TaskSlot* slot) {
  const EncounterWardWork* w = taskWork<EncounterWardWork>(slot);
  drawImage(250.0f, 4.0f, WARD_LABEL_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
  drawSmallNumber(350.0f, 5.0f, w->steps);
}

void tickEncounterWard(EncounterWardWork* work) {
  if (g_taskPool[SLOT_BATTLE_CONTROLLER].inUse) {
    work->alive = 0;
    return;
  }
  TaskSlot* leaderSlot = findTaskOfGroup(GROUP_PARTY_WALKER);
  const WalkerWork* leader = leaderSlot ? taskWork<WalkerWork>(leaderSlot) : nullptr;
  // Every step of the leader passes sub-step 1 exactly once.
  if (leader && leader->subStepsLeft == 1) work->steps -= 1;
  // With one step left, the update at sub-step 1 makes it 0 and the one at sub-step 0 opens the
  // window. Without a leader the count stands still.
  if (work->steps < 1 && leader && leader->subStepsLeft == 0) {
    MessageWindowWork* window = openMessageWindow(WARD_MESSAGE_Y, MESSAGE_CLOSE_ALL,
                                                  MESSAGE_FRAME_BATTLE, MESSAGE_TINT_TRANSLUCENT);
    queueMessageLine(window, WARD_END_TEXT);
    work->alive = 0;
  }
  // This also runs on the update that opens the message, so the next encounter is a full interval
  // away.
  g_encounterCountdown = g_encounterInterval;
}
