/*
 * Runs a still picture as a pool task whose state function waits for a key and clears alive, upon
 * which the same update frees the slot and opens the title.
 */
#include "frontend/picture_screen.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "frontend/title.h"
#include "render/glyph_text.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

// The picture painted on the lower part of the font sheet.
constexpr float PICTURE_RECT[4] = {0, 543, 640, 1023};

PictureScreenWork* pictureWork(TaskSlot* slot) { return taskWork<PictureScreenWork>(slot); }

}  // namespace

void openPictureScreen() { startPictureScreen(); }

int startPictureScreen() {
  TaskSlot* slot = takeTaskSlot(SLOT_PICTURE_SCREEN);
  if (!slot) return 0;
  startTask(slot, GROUP_PICTURE_SCREEN, runPictureScreen, drawPictureScreen);
  PictureScreenWork* w = pictureWork(slot);
  w->alive = 1;
  // Has to be set before the first update, because runPictureScreen calls the state without
  // testing it.
  w->state = enterPictureWait;
  return 1;
}

void runPictureScreen(TaskSlot* slot) {
  PictureScreenWork* w = pictureWork(slot);
  w->state(w);
  if (w->alive != 0) return;
  slot->inUse = 0;
  startTitleScreen();
}

void drawPictureScreen(TaskSlot*) {
  drawImage(0, 0, PICTURE_RECT, FONT_SHEET_SIZE, FONT_SHEET_SIZE, 0xFFFFFFFF, g_fontTexture);
}

// Only switches the state, so keys are first read on the second update.
void enterPictureWait(PictureScreenWork* w) { w->state = handlePictureInput; }

void handlePictureInput(PictureScreenWork* w) {
  if (keyPressed(KEY_Z) || keyPressed(KEY_RETURN) || keyPressed(KEY_ESCAPE)) {
    w->alive = 0;
    requestSound(SOUND_PUYO, 0);
  }
}
