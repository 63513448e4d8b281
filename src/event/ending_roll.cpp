/*
 * Ends the game's script with a fade and a roll of line images. The runner's wait step raises the
 * fade, then frees the tasks, its own included, and starts the roll task. The roll passes through
 * three states: feeding lines at an interval, waiting for the last to leave, and waiting for a
 * key. Its update moves the lines in all three and finally hands over to the title.
 */
#include "event/ending_roll.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_setup.h"
#include "field/field_hooks.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"

// The work is stored in the slot's fixed work area, so enlarging the line array too far has to
// stop the build.
static_assert(sizeof(EndingWork) <= TASK_WORK_SIZE);

namespace {

constexpr uint32_t OP_ENDING = 97;
constexpr int32_t FADE_STEP = 10;
constexpr int32_t FADE_FULL = 256;
constexpr float DARK_TILE[4] = {3, 500, 35, 532};
constexpr float KEY_PROMPT[4] = {841, 1043, 915, 1069};
constexpr float KEY_PROMPT_X = 560, KEY_PROMPT_Y = 450;
constexpr uint32_t WHITE = 0xFFFFFFFF;

EndingWork* endingWork(TaskSlot* slot) { return taskWork<EndingWork>(slot); }

// Restarts the fade from 0, as the level may hold a value from earlier use; fadeToEnding then runs
// as the wait step.
void beginEndingFade(EventRunnerWork* work) { work->fadeLevel = 0; }

}  // namespace

const float g_endingLineRects[ENDING_LINE_COUNT][4] = {
    {928, 745, 1001, 765}, {892, 855, 1079, 875}, {863, 900, 1023, 920},
    {863, 924, 993, 944},  {922, 767, 1004, 786}, {919, 1039, 1078, 1059},
    {1004, 745, 1044, 765}, {869, 878, 1050, 898}, {921, 788, 982, 808},
    {863, 946, 1005, 966}, {839, 993, 1090, 1012}, {985, 788, 1025, 808},
    {839, 1017, 992, 1037}, {839, 969, 1043, 989}, {991, 810, 1085, 830},
    {1012, 724, 1075, 741},
};

void fadeToEnding(EventRunnerWork* work) {
  work->fadeLevel += FADE_STEP;
  // Steps of 10 give 250 after 25 calls; the 26th reaches 260 and is brought back to 255.
  if (work->fadeLevel < FADE_FULL) return;
  work->fadeLevel = 255;
  // Frees the runner's slot too; the runner's update sees active 0 and
  // clears the (already free) slot, so nothing else is touched.
  killAllTasks();
  work->active = 0;
  // Has to follow killAllTasks, which would otherwise free the new roll as well.
  startEnding();
}

int startEnding() {
  TaskSlot* slot = takeTaskSlot(SLOT_ENDING_ROLL);
  if (!slot) return 0;
  startTask(slot, GROUP_ENDING_ROLL, updateEnding, drawEnding);
  EndingWork* w = endingWork(slot);
  *w = EndingWork{};
  w->alive = 1;
  w->nextLine = 0;
  w->framesToNext = ENDING_LINE_INTERVAL;
  w->state = feedEndingLines;
  for (EndingLine& line : w->lines) {
    line.active = 0;
    line.y = 500.0f;
  }
  return 1;
}

void updateEnding(TaskSlot* slot) {
  EndingWork* w = endingWork(slot);
  // The state runs before the movement, so a line added in this update is moved at once, from 510
  // to 509.
  w->state(w);
  for (EndingLine& line : w->lines) {
    if (!line.active) continue;
    line.y -= 1.0f;
    // A line lasts 541 updates, from 510 down to -31. With a new one every 200 updates at most
    // three are active together, well within the six places.
    if (line.y < ENDING_LINE_EXIT_Y) line.active = 0;
  }
  if (w->alive != 0) return;
  slot->inUse = 0;
  // The title is started after this call so that it is not freed with the rest.
  killAllTasks();
  g_fieldHooks.startTitleScreen();
}

void drawEnding(TaskSlot* slot) {
  const EndingWork* w = endingWork(slot);
  fillScreenWithTile(DARK_TILE[0], DARK_TILE[1], DARK_TILE[2], DARK_TILE[3]);
  for (const EndingLine& line : w->lines)
    if (line.active) drawImageCentredX(line.rect, line.y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  // The current state function doubles as the sign that the prompt is due.
  if (w->state == waitEndingKey)
    drawImage(KEY_PROMPT_X, KEY_PROMPT_Y, KEY_PROMPT, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}

int addEndingLine(EndingWork* work, int32_t n) {
  if (n < 0 || n >= ENDING_LINE_COUNT) return 0;
  for (EndingLine& line : work->lines) {
    if (line.active) continue;
    line.active = 1;
    line.y = ENDING_LINE_ENTRY_Y;
    for (int i = 0; i < 4; ++i) line.rect[i] = g_endingLineRects[n][i];
    return 1;
  }
  return 0;
}

void feedEndingLines(EndingWork* work) {
  work->framesToNext -= 1;
  // The first line appears on the 200th update and the sixteenth on the 3200th.
  if (work->framesToNext < 1) {
    work->framesToNext = ENDING_LINE_INTERVAL;
    addEndingLine(work, work->nextLine);
    // Advances even when no place was free, so a skipped line cannot stall the roll.
    work->nextLine += 1;
  }
  if (work->nextLine >= ENDING_LINE_COUNT) work->state = waitEndingLinesGone;
}

void waitEndingLinesGone(EndingWork* work) {
  for (const EndingLine& line : work->lines)
    if (line.active) return;
  work->state = waitEndingKey;
}

void waitEndingKey(EndingWork* work) {
  if (confirmKeyPressed()) work->alive = 0;
}

void registerEndingCommands() { registerEventCommand(OP_ENDING, beginEndingFade, fadeToEnding); }
