// The event runner (slot 100): one event at a time. While it runs, every
// other task but the camera and the field view stops updating; each frame the
// runner calls its step, which executes one script command or waits for
// something (a message confirmed, frames passed, a task gone).
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "event/event_text.h"
#include "render/glyph_text.h"

struct EventRunnerWork;
using EventStep = void (*)(EventRunnerWork*);

inline constexpr int MESSAGE_LINE_COUNT = 3;
inline constexpr int32_t PORTRAIT_NONE = 100;
inline constexpr int PORTRAIT_COUNT = 15;
inline constexpr int EVENT_MOVE_MAX = 20;

struct EventRunnerWork {
  uint32_t active;      // 0 ends the event
  uint32_t readPos;     // next read in the event's block
  uint32_t eventIndex;  // event number - 1
  int32_t waitFrames;
  EventStep step;
  uint32_t frameOn;
  int32_t portrait;
  uint32_t lineCount;
  GlyphLine sourceLines[MESSAGE_LINE_COUNT];
  uint32_t typeColumn;
  uint32_t typeLine;
  GlyphLine shownLines[MESSAGE_LINE_COUNT];
  int32_t choice;
  char labels[2][EVENT_LABEL_SIZE];
  int32_t fadeLevel;
  int32_t panDirection;
  int32_t panFrames;
  int32_t moveCount;
  uint32_t moveTags[EVENT_MOVE_MAX];
  int32_t moveDirections[EVENT_MOVE_MAX];
  int32_t moveFrames[EVENT_MOVE_MAX];
  float targetX, targetZ;
};

// 1 when event n started; 0 when refused (field menu or battle open, an
// event running, a map change under way, n outside 1..g_eventCount).
int startEvent(int32_t eventNumber);
// The runner's work while slot 100 holds it, else null.
EventRunnerWork* eventRunnerWork();
// Moves readPos behind the first occurrence of the label at or after it;
// without one, to the end of the block (the event then ends).
void jumpToLabel(EventRunnerWork* work, const uint8_t* block, const char* label);
// The step that executes one command a frame; wait steps hand back to it.
void interpretStep(EventRunnerWork* work);
