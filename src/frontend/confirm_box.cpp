/*
 * Runs a modal choice as one task: openConfirmBox stores the question rectangle and two callbacks,
 * the input state moves the cursor between them, and confirming ends the task and calls the chosen
 * one. Drawing reads the same cursor, so the mark shown and the action run agree.
 */
#include "frontend/confirm_box.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

constexpr float BACKDROP_TILE[4] = {404, 596, 436, 628};
constexpr float WINDOW_RECT[4] = {767, 311, 897, 430};
constexpr float ANSWER_NO_RECT[4] = {241, 620, 299, 639};
constexpr float ANSWER_YES_RECT[4] = {301, 620, 340, 638};
constexpr float WINDOW_Y = 190, QUESTION_Y = 198, ANSWER_NO_Y = 230, ANSWER_YES_Y = 260;
constexpr float CURSOR_DX = 12;
constexpr uint32_t WHITE = 0xFFFFFFFF;

ConfirmBoxWork* boxWork(TaskSlot* slot) { return taskWork<ConfirmBoxWork>(slot); }

float drawCentred(const float* rect, float y) {
  return drawImageCentredX(rect, y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}

}  // namespace

int openConfirmBox(ConfirmAction answer0, ConfirmAction answer1, float left, float top,
                   float right, float bottom) {
  TaskSlot* slot = takeTaskSlot(SLOT_YES_NO_BOX);
  if (!slot) return 0;
  startTask(slot, GROUP_YES_NO_BOX, runConfirmBox, drawConfirmBox);
  ConfirmBoxWork* w = boxWork(slot);
  w->alive = 1;
  w->cursor = 0;
  w->question[0] = left;
  w->question[1] = top;
  w->question[2] = right;
  w->question[3] = bottom;
  w->answer0 = answer0;
  w->answer1 = answer1;
  w->state = enterConfirmInput;
  return 1;
}

void runConfirmBox(TaskSlot* slot) { runStateTask<ConfirmBoxWork>(slot); }

// Spends one update without reading keys, so input counts from the next update on.
void enterConfirmInput(ConfirmBoxWork* w) { w->state = handleConfirmInput; }

void handleConfirmInput(ConfirmBoxWork* w) {
  if (keyPressed(KEY_RIGHT) || keyPressed(KEY_DOWN)) {
    // With two answers both directions amount to a toggle: 0 becomes 1, and 1 wraps to 0.
    w->cursor = w->cursor >= 1 ? 0 : w->cursor + 1;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_UP)) {
    w->cursor = w->cursor <= 0 ? 1 : w->cursor - 1;
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    w->alive = 0;
    requestSound(SOUND_PUYO, 0);
    // The choice is read and alive cleared before the callback runs, and w is not used here
    // afterwards. A null action simply closes the box.
    ConfirmAction action = w->cursor == 1 ? w->answer1 : w->answer0;
    if (action) action();
  }
}

void drawConfirmBox(TaskSlot* slot) {
  const ConfirmBoxWork* w = boxWork(slot);
  fillScreenWithTile(BACKDROP_TILE[0], BACKDROP_TILE[1], BACKDROP_TILE[2], BACKDROP_TILE[3]);
  // The backdrop and window go first so that the later images lie on top; the returned x places
  // the cursor relative to the window.
  const float windowX = drawCentred(WINDOW_RECT, WINDOW_Y);
  drawCentred(w->question, QUESTION_Y);
  drawCentred(ANSWER_NO_RECT, ANSWER_NO_Y);
  drawCentred(ANSWER_YES_RECT, ANSWER_YES_Y);
  drawImage(windowX + CURSOR_DX, w->cursor == 1 ? ANSWER_YES_Y : ANSWER_NO_Y, MENU_CURSOR_RECT,
            UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}
