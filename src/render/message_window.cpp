/*
 * Runs the message window as a task with two states that page lines from a queue into the shown
 * lines. Opening stops the other tasks, and the opener must queue its lines before the window's
 * first update, since messageWindowNextPage closes a window with an empty queue. Otherwise it
 * fills a page and hands over to messageWindowWaitKey, which clears the page on a key and hands
 * back. Once `alive` is cleared, runMessageWindow frees the slot and resumes the groups of the
 * close mode.
 */
#include "render/message_window.h"

#include <cstring>

#include "core/keyboard.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "sound/sound.h"

static_assert(sizeof(GlyphLine) == 4 * MESSAGE_LINE_GLYPHS);

namespace {

bool isEmpty(const GlyphLine& line) { return line.codes[0] == 0; }

}  // namespace

MessageWindowWork* openMessageWindow(float y, uint32_t closeMode, uint32_t frameStyle,
                                     uint32_t tint) {
  TaskSlot* slot = takeTaskSlot(SLOT_MESSAGE_WINDOW);
  if (!slot) return nullptr;
  startTask(slot, GROUP_MESSAGE_WINDOW, runMessageWindow, drawMessageWindow);
  MessageWindowWork* w = taskWork<MessageWindowWork>(slot);
  // Zero-filling makes all shown and queued lines empty, which appendGlyphs relies on to find
  // their ends.
  std::memset(static_cast<void*>(w), 0, sizeof *w);
  w->alive = 1;
  w->closeMode = closeMode;
  w->y = y;
  w->tint = tint;
  w->frameStyle = frameStyle;
  w->state = messageWindowNextPage;
  // Stop first, then restart the window's own group; the other way round the window would stop
  // itself and never take a key.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  setGroupTaskFlags(GROUP_MESSAGE_WINDOW, TASK_FLAGS_RUN_BOTH);
  return w;
}

// A run longer than 24 codes is cut. One that begins with 0 gives 1 but leaves its line empty, so
// the next run lands there.
int queueMessageLine(MessageWindowWork* window, const uint32_t* codes, size_t count) {
  if (!window) return 0;
  for (GlyphLine& q : window->queuedLines)
    if (isEmpty(q)) {
      appendGlyphs(&q, codes, count);
      return 1;
    }
  return 0;
}

int queueMessageLine(MessageWindowWork* window, const GlyphLine& line) {
  return queueMessageLine(window, line.codes, MESSAGE_LINE_GLYPHS);
}

// Groups not named by the mode stay stopped until something else resumes them.
void resumeMessageCloseGroups(uint32_t closeMode) {
  switch (closeMode) {
    case MESSAGE_CLOSE_BATTLE:
      setGroupTaskFlags(GROUP_BATTLE_UNIT, TASK_FLAGS_RUN_BOTH);
      setGroupTaskFlags(GROUP_BATTLE_CONTROLLER, TASK_FLAGS_RUN_BOTH);
      break;
    case MESSAGE_CLOSE_CHEST:
      setGroupTaskFlags(GROUP_EVENT_RUNNER, TASK_FLAGS_RUN_BOTH);
      setGroupTaskFlags(GROUP_TREASURE_CHEST, TASK_FLAGS_RUN_BOTH);
      break;
    case MESSAGE_CLOSE_ALL:
      setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
      break;
    case MESSAGE_CLOSE_SHOP:
      setGroupTaskFlags(GROUP_EVENT_RUNNER, TASK_FLAGS_RUN_BOTH);
      setGroupTaskFlags(GROUP_SHOP, TASK_FLAGS_RUN_BOTH);
      break;
    case MESSAGE_CLOSE_ITEM_MENU:
      setGroupTaskFlags(GROUP_ITEM_MENU, TASK_FLAGS_RUN_BOTH);
      break;
    default:
      break;
  }
}

void runMessageWindow(TaskSlot* slot) {
  MessageWindowWork* w = taskWork<MessageWindowWork>(slot);
  w->state(w);
  // Checked after the state has run, so the window closes in the same update that found the queue
  // empty.
  if (w->alive == 1) return;
  slot->inUse = 0;
  resumeMessageCloseGroups(w->closeMode);
}

void drawMessageWindow(TaskSlot* slot) { drawMessageBox3(taskWork<MessageWindowWork>(slot)); }

bool hasQueuedLines(const MessageWindowWork* window) {
  for (const GlyphLine& q : window->queuedLines)
    if (!isEmpty(q)) return true;
  return false;
}

// With five lines queued, the first three move to the page; the other two find no empty shown line
// and wait in their places.
void showQueuedLines(MessageWindowWork* window) {
  for (GlyphLine& q : window->queuedLines) {
    if (isEmpty(q)) continue;
    for (GlyphLine& s : window->shownLines)
      if (isEmpty(s)) {
        s = q;
        // Emptied once copied, or the line would show again on the next page.
        q = GlyphLine{};
        break;
      }
  }
}

void clearShownLines(MessageWindowWork* window) {
  for (GlyphLine& s : window->shownLines) s = GlyphLine{};
}

void clearQueuedLines(MessageWindowWork* window) {
  for (GlyphLine& q : window->queuedLines) q = GlyphLine{};
}

void clearMessageLines(MessageWindowWork* window) {
  clearShownLines(window);
  clearQueuedLines(window);
}

// Seven lines make pages of 3, 3 and 1; the fourth visit finds nothing queued and closes.
void messageWindowNextPage(MessageWindowWork* window) {
  if (hasQueuedLines(window)) {
    showQueuedLines(window);
    window->state = messageWindowWaitKey;
    return;
  }
  clearMessageLines(window);
  window->alive = 0;
}

void messageWindowWaitKey(MessageWindowWork* window) {
  if (!keyPressed(KEY_RETURN) && !keyPressed(KEY_Z)) return;
  // Makes room for showQueuedLines, which fills empty lines only; the next page appears at the
  // following update.
  clearShownLines(window);
  window->state = messageWindowNextPage;
  requestSound(SOUND_PUYO, 0);
}
