// The picture screen (slot 134): one 640 x 480 picture from the font sheet
// until Z, Return or Escape, then back to the title.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

struct PictureScreenWork;
using PictureStateFn = void (*)(PictureScreenWork*);

struct PictureScreenWork {
  uint32_t alive;
  PictureStateFn state;
};

// The title's action.
void openPictureScreen();
// 1, or 0 when slot 134 is taken.
int startPictureScreen();
void runPictureScreen(TaskSlot* slot);
void drawPictureScreen(TaskSlot* slot);
void enterPictureWait(PictureScreenWork* work);
void handlePictureInput(PictureScreenWork* work);
