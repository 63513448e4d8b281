/*
 * Runs the code lock as a task of its own beside the event runner that opened it. Opening reads
 * the expected number and both labels from the script into the task's work; from then on the state
 * function handles one key a frame. The lock's end moves the runner's script to a label, and the
 * runner, polling the slot, resumes there once it is free.
 */
#include "event/code_lock.h"

#include <algorithm>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/event_text.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

constexpr uint32_t OP_CODE_LOCK = 42;
constexpr int LABEL_RIGHT = 0, LABEL_WRONG = 1;
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;
// Offsets from the digit field's top left.
constexpr float WINDOW_DX = -107, WINDOW_DY = -50;
constexpr float CAPTION_Y = 108, HELP_Y = 243;
constexpr float DIGIT_DX = 4, DIGIT_DY = 4, DIGIT_SPACING = 16;
constexpr float CURSOR_DX = -1, CURSOR_DY = -10;

// Continues the opener's script at one of the two labels.
void jumpRunner(CodeLockWork* work, int which) {
  // The text is fetched anew from the runner for the jump; the lock keeps no pointer to it.
  if (work->runner) jumpToLabel(work->runner, getEventText(work->runner), work->labels[which]);
}

}  // namespace

int openCodeLock(EventRunnerWork* runner) {
  const uint8_t* block = getEventText(runner);
  if (!block) return 0;
  // Text and slot are checked before the first read, so a failed opening leaves the script
  // position where it was.
  TaskSlot* slot = takeTaskSlot(SLOT_CODE_LOCK);
  if (!slot) return 0;
  startTask(slot, GROUP_CODE_LOCK, updateCodeLock, drawCodeLock);
  CodeLockWork* w = taskWork<CodeLockWork>(slot);
  *w = CodeLockWork{};
  w->alive = 1;
  w->runner = runner;
  // The digits start as 0000 from the cleared work, with the cursor on the rightmost one.
  w->cursor = CODE_LOCK_FIRST_CURSOR;
  w->state = enterCodeLockInput;
  w->expected = readNumber(&runner->readPos, block);
  for (char* label : w->labels) readLabel(label, &runner->readPos, block);
  return 1;
}

void handleCodeLockOp(EventRunnerWork* runner) { openCodeLock(runner); }

// The dispatcher installs this step even when the opening failed, so with the slot already taken
// the script waits for the task that holds it.
void waitCodeLockClosed(EventRunnerWork* runner) {
  if (!g_taskPool[SLOT_CODE_LOCK].inUse) runner->step = interpretStep;
}

void updateCodeLock(TaskSlot* slot) { runStateTask<CodeLockWork>(slot); }

void drawCodeLock(TaskSlot* slot) {
  drawCodeLockPanel(taskWork<CodeLockWork>(slot), CODE_LOCK_X, CODE_LOCK_Y);
}

// Opened during the runner's update: keys are read from the next frame on.
void enterCodeLockInput(CodeLockWork* work) { work->state = handleCodeLockInput; }

void handleCodeLockInput(CodeLockWork* work) {
  // The reference is bound before the cursor moves, and the clamp keeps it off the extra byte
  // behind the four digits. The else-if chain lets one key act per frame.
  int8_t& digit = work->digits[std::clamp(work->cursor, 0, CODE_LOCK_DIGITS - 1)];
  if (keyPressed(KEY_RIGHT)) {
    work->cursor = std::min(work->cursor + 1, CODE_LOCK_DIGITS - 1);
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_LEFT)) {
    work->cursor = std::max(work->cursor - 1, 0);
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_DOWN)) {
    // Wraps round: 9 goes to 0 here, and 0 goes to 9 on the up key.
    digit = static_cast<int8_t>(digit >= 9 ? 0 : digit + 1);
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_UP)) {
    digit = static_cast<int8_t>(digit <= 0 ? 9 : digit - 1);
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    // The jump must precede the end of the lock, since the runner goes on from its read position
    // as soon as the slot is free.
    checkCodeLockAnswer(work);
    work->alive = 0;
  } else if (keyPressed(KEY_ESCAPE)) {
    work->alive = 0;
    requestSound(SOUND_PUYO, 0);
    jumpRunner(work, LABEL_WRONG);
  }
}

void convertDigitsToAscii(int8_t* digits, int count) {
  for (int i = 0; i < count; ++i)
    digits[i] = digits[i] >= 0 && digits[i] <= 9 ? static_cast<int8_t>('0' + digits[i]) : 0;
}

void checkCodeLockAnswer(CodeLockWork* work) {
  int8_t text[CODE_LOCK_DIGITS];
  // Works on a copy because the conversion is in place, while the panel draws the digits as plain
  // 0 to 9.
  std::copy(work->digits, work->digits + CODE_LOCK_DIGITS, text);
  convertDigitsToAscii(text, CODE_LOCK_DIGITS);
  uint32_t value = 0;
  // Digits 0, 4, 2, 7 build up 0, 4, 42, 427, so leading zeros do not count and an expected 427 is
  // matched by 0427. A converted 0 byte would end the number early.
  for (int i = 0; i < CODE_LOCK_DIGITS && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  work->entered = value;
  jumpRunner(work, value == work->expected ? LABEL_RIGHT : LABEL_WRONG);
}

// The window, field, digits and cursor follow x and y, but the caption and help line have fixed
// heights, so moving the panel also means changing CAPTION_Y and HELP_Y.
void drawCodeLockPanel(const CodeLockWork* work, float x, float y) {
  drawTintedFrame(x + WINDOW_DX, y + WINDOW_DY, CODE_LOCK_WINDOW_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE,
                  CODE_LOCK_WINDOW_TINT, g_uiAtlas);
  drawImageCentredX(CODE_LOCK_CAPTION_RECT, CAPTION_Y, UI_SHEET_SIZE, UI_SHEET_SIZE, OPAQUE_WHITE,
                    g_uiAtlas);
  drawImageCentredX(CODE_LOCK_HELP_RECT, HELP_Y, UI_SHEET_SIZE, UI_SHEET_SIZE, OPAQUE_WHITE,
                    g_uiAtlas);
  drawImage(x, y, CODE_LOCK_FIELD_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE, OPAQUE_WHITE, g_uiAtlas);
  for (int i = 0; i < CODE_LOCK_DIGITS; ++i)
    drawNumber(x + DIGIT_DX + DIGIT_SPACING * static_cast<float>(i), y + DIGIT_DY, work->digits[i]);
  // At x 282 the cursor for digit 3 is drawn at 282 - 1 + 48 = 329.
  drawImage(x + CURSOR_DX + DIGIT_SPACING * static_cast<float>(work->cursor), y + CURSOR_DY,
            CODE_LOCK_CURSOR_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE, OPAQUE_WHITE, g_uiAtlas);
}

void registerCodeLockCommands() {
  registerEventCommand(OP_CODE_LOCK, handleCodeLockOp, waitCodeLockClosed);
}
