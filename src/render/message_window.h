// The message window: one framed box at slot 190 that shows queued glyph
// lines three at a time and turns the page on RETURN or Z. While it is open
// every other task's updates are stopped (they are still drawn); closing it
// resumes the task groups its opener named by the close mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/glyph_text.h"

struct TaskSlot;

inline constexpr int MESSAGE_SHOWN_LINES = 3;
inline constexpr int MESSAGE_QUEUED_LINES = 10;

// What closing the window resumes.
enum MessageCloseMode : uint32_t {
  MESSAGE_CLOSE_BATTLE = 0,  // battle units and controller
  MESSAGE_CLOSE_CHEST = 1,   // event runner and treasure chest
  MESSAGE_CLOSE_ALL = 2,     // every task
  MESSAGE_CLOSE_SHOP = 3,    // event runner and shop
  MESSAGE_CLOSE_ITEM_MENU = 4,
  // any other value resumes nothing
};

// The two frames: 0 for battle, chest, ward and one-line boxes, 1 for the
// item menu and shop.
enum MessageFrameStyle : uint32_t {
  MESSAGE_FRAME_BATTLE = 0,
  MESSAGE_FRAME_MENU = 1,
};

inline constexpr uint32_t MESSAGE_TINT_TRANSLUCENT = 0x64FFFFFF;
inline constexpr uint32_t MESSAGE_TINT_OPAQUE = 0xFFFFFFFF;

struct MessageWindowWork;
using MessageWindowStateFn = void (*)(MessageWindowWork*);

struct MessageWindowWork {
  uint32_t alive;       // 0 closes the window at the end of its update
  uint32_t closeMode;   // MessageCloseMode
  uint32_t frameStyle;  // MessageFrameStyle; any other value draws frame 0
  float y;              // top of the frame; the frame is centred horizontally
  uint32_t tint;        // ARGB of the frame's inside
  MessageWindowStateFn state;
  GlyphLine shownLines[MESSAGE_SHOWN_LINES];
  GlyphLine queuedLines[MESSAGE_QUEUED_LINES];  // empty when the first code is 0
};

// Takes slot 190 and stops every other task's updates; null (and nothing
// changes) while a window is open. The opener queues its lines next.
MessageWindowWork* openMessageWindow(float y, uint32_t closeMode, uint32_t frameStyle,
                                     uint32_t tint);
// Copies the line into the first empty queued line: 1, or 0 when all ten
// are in use or there is no window.
int queueMessageLine(MessageWindowWork* window, const GlyphLine& line);
int queueMessageLine(MessageWindowWork* window, const uint32_t* codes, size_t count);
template <size_t N>
int queueMessageLine(MessageWindowWork* window, const uint32_t (&codes)[N]) {
  return queueMessageLine(window, codes, N);
}
template <size_t N>
int queueMessageLine(MessageWindowWork* window, const std::array<uint32_t, N>& codes) {
  return queueMessageLine(window, codes.data(), N);
}

// The task's callbacks and states.
void runMessageWindow(TaskSlot* slot);
void drawMessageWindow(TaskSlot* slot);
void messageWindowNextPage(MessageWindowWork* window);
void messageWindowWaitKey(MessageWindowWork* window);

// The small operations behind them.
bool hasQueuedLines(const MessageWindowWork* window);
// Moves queued lines, in queue order, into the empty shown lines.
void showQueuedLines(MessageWindowWork* window);
void clearShownLines(MessageWindowWork* window);
void clearQueuedLines(MessageWindowWork* window);
void clearMessageLines(MessageWindowWork* window);
// Resumes the task groups of a close mode.
void resumeMessageCloseGroups(uint32_t closeMode);
