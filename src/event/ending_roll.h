// The ending: script command 97 fades the screen to black from the event
// runner, frees every task and starts the roll (slot 192), which moves
// sixteen line images up a dark screen, shows a key prompt and returns to
// the title on Z or Return.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "event/event_runner.h"

inline constexpr int ENDING_LINE_COUNT = 16;
inline constexpr int ENDING_LINES_ON_SCREEN = 6;
inline constexpr int32_t ENDING_LINE_INTERVAL = 200;
inline constexpr float ENDING_LINE_ENTRY_Y = 510.0f;
inline constexpr float ENDING_LINE_EXIT_Y = -30.0f;

struct EndingWork;
using EndingState = void (*)(EndingWork*);

struct EndingLine {
  uint32_t active;
  float y;
  float rect[4];  // texels of the line image on the interface sheet
};

struct EndingWork {
  uint32_t alive;
  int32_t nextLine;      // 0..16
  int32_t framesToNext;  // counts down from 200
  EndingState state;
  EndingLine lines[ENDING_LINES_ON_SCREEN];
};

extern const float g_endingLineRects[ENDING_LINE_COUNT][4];

// Runner step of command 97: the fade level rises by 10 a frame; at full
// black every task is freed, the event ends and the roll starts.
void fadeToEnding(EventRunnerWork* work);
// 1 when the roll started, 0 when slot 192 is taken.
int startEnding();
void updateEnding(TaskSlot* slot);
void drawEnding(TaskSlot* slot);
// 1 when line image n went into the first free line; 0 when all six are on
// screen (the image is skipped) or n is no line image.
int addEndingLine(EndingWork* work, int32_t n);

void feedEndingLines(EndingWork* work);
void waitEndingLinesGone(EndingWork* work);
void waitEndingKey(EndingWork* work);
