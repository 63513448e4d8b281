// The yes/no box (slot 124): one question shown as an image over a tiled
// backdrop, two answers, and an action for each that its opener supplies.
// The cursor starts on answer 0, the refusing one.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

struct ConfirmBoxWork;
using ConfirmStateFn = void (*)(ConfirmBoxWork*);
using ConfirmAction = void (*)();

struct ConfirmBoxWork {
  uint32_t alive;
  int32_t cursor;     // 0 or 1
  float question[4];  // texel rectangle of the question image
  ConfirmAction answer0;
  ConfirmAction answer1;
  ConfirmStateFn state;
};

// 1, or 0 when slot 124 is taken.
int openConfirmBox(ConfirmAction answer0, ConfirmAction answer1, float left, float top,
                   float right, float bottom);
void runConfirmBox(TaskSlot* slot);
void drawConfirmBox(TaskSlot* slot);
void enterConfirmInput(ConfirmBoxWork* work);
void handleConfirmInput(ConfirmBoxWork* work);
