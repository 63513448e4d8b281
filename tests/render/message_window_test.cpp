/*
 * Checks the life of the message window, a task in its own slot that shows queued lines in pages
 * of three, turns them on a key press and closes when none are left. Opening it stops the updates
 * of the other tasks, and closing it resumes the groups chosen by its close mode. A frame draws
 * before it updates, and tasks update in slot order, so the tests count frames exactly: a change
 * made in an update is seen on screen one frame later. Most tests open the window from a task set
 * up by g_plan, others directly.
 */
#include "render/message_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "render/resources.h"
#include "render_test_util.h"
#include "sound/sound.h"
#include "ui_test_util.h"

namespace {

// Line i of a test message: the single code 13 + i.
GlyphLine testLine(int i) {
  GlyphLine line{};
  line.codes[0] = 13 + static_cast<uint32_t>(i);
  return line;
}

// What the opener task does on its first update.
struct OpenerPlan {
  float y = 366;
  uint32_t closeMode = MESSAGE_CLOSE_BATTLE;
  int lines = 0;
};
// A task function is given just its slot, so the plan and the opened window pass through globals.
OpenerPlan g_plan;
MessageWindowWork* g_opened = nullptr;

void openerUpdate(TaskSlot* self) {
  if (self->tag) return;  // opens once
  self->tag = 1;
  g_opened = openMessageWindow(g_plan.y, g_plan.closeMode, MESSAGE_FRAME_BATTLE,
                               MESSAGE_TINT_TRANSLUCENT);
  // If the window was refused, g_opened is null and queueMessageLine answers 0 without queuing.
  for (int i = 0; i < g_plan.lines; ++i) queueMessageLine(g_opened, testLine(i));
}

void nothing(TaskSlot*) {}

class MessageWindow : public BootedGame {
 protected:
  void SetUp() override {
    BootedGame::SetUp();
    g_plan = OpenerPlan{};
    g_opened = nullptr;
  }
  void startOpener(int slot, const OpenerPlan& plan) {
    g_plan = plan;
    TaskSlot* s = takeTaskSlot(slot);
    ASSERT_NE(s, nullptr);
    startTask(s, 1, openerUpdate, nothing);
  }
  TaskSlot* windowSlot() { return &g_taskPool[SLOT_MESSAGE_WINDOW]; }
  MessageWindowWork* window() { return taskWork<MessageWindowWork>(windowSlot()); }
  bool open() { return windowSlot()->inUse != 0; }
  // The first codes of the shown lines (0 for an empty line).
  std::vector<uint32_t> shown() {
    std::vector<uint32_t> out;
    for (const GlyphLine& l : window()->shownLines) out.push_back(l.codes[0]);
    return out;
  }
  // Steps one frame with these keys pressed in it.
  void frame(std::vector<int> keys = {}) {
    h.holdKeysInFrame(g_frameCounter + 1, std::move(keys));
    // Cleared before the step, so that the draws counted afterwards belong to this one frame.
    h.graphics.clearLog();
    ASSERT_EQ(h.step(1), 1);
  }
  size_t glyphsDrawn() {
    size_t n = 0;
    for (const platform::RecordedDraw& d : h.graphics.draws) n += d.texture == g_fontTexture;
    return n;
  }
};

TEST_F(MessageWindow, FourLinesGiveTwoPagesTurnedByReturnOrZ) {
  startOpener(SLOT_EVENT_RUNNER, {.lines = 4});
  frame();
  ASSERT_NE(g_opened, nullptr);
  ASSERT_TRUE(open());
  EXPECT_EQ(shown(), (std::vector<uint32_t>{13, 14, 15}));
  // The page was set in the update of the frame before, after that frame's drawing, so its three
  // glyphs appear now.
  frame();
  EXPECT_EQ(glyphsDrawn(), 3u);
  // The frame at y 366, centred.
  EXPECT_EQ(screenImage(h.graphics.draws[0], 2048).screen, (Rect4{64, 366, 576, 368}));
  EXPECT_EQ(window()->state, messageWindowWaitKey);

  // A press empties the lines first. The next frame draws the empty window and then loads the
  // following page in its update, which is why the page is checked one frame later.
  frame({KEY_RETURN, KEY_Z});  // one page for both keys
  EXPECT_EQ(shown(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(g_soundRequests[SOUND_PUYO].requested, 1u);
  EXPECT_EQ(g_soundRequests[SOUND_PUYO].keep, 0u);
  frame();  // drawn empty, then the next page
  EXPECT_EQ(glyphsDrawn(), 0u);
  EXPECT_EQ(shown(), (std::vector<uint32_t>{16, 0, 0}));
  frame({KEY_ESCAPE});  // no cancel
  frame({KEY_DOWN});
  EXPECT_EQ(shown(), (std::vector<uint32_t>{16, 0, 0}));
  frame({KEY_Z});
  // The last page closes in two steps too: the press empties it, and the next update finds no line
  // left and closes the window.
  EXPECT_TRUE(open());
  frame();
  EXPECT_FALSE(open());
}

TEST_F(MessageWindow, TheEleventhLineIsRefusedAndNeverShown) {
  EXPECT_EQ(queueMessageLine(nullptr, testLine(0)), 0);
  MessageWindowWork* w = openMessageWindow(120, MESSAGE_CLOSE_BATTLE, 0, MESSAGE_TINT_TRANSLUCENT);
  ASSERT_NE(w, nullptr);
  // The window holds ten waiting lines, and they are queued here before any frame has taken one
  // out.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(queueMessageLine(w, testLine(i)), 1) << i;
  EXPECT_EQ(queueMessageLine(w, testLine(10)), 0);
  // A second window is refused; the first goes on unchanged.
  EXPECT_EQ(openMessageWindow(366, MESSAGE_CLOSE_ALL, 1, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(w->closeMode, uint32_t{MESSAGE_CLOSE_BATTLE});
  EXPECT_EQ(w->y, 120.0f);

  std::vector<uint32_t> seen;
  // Ten lines make four pages, of 3, 3, 3 and 1; the limit of 6 ends the loop if the window fails
  // to close.
  for (int page = 0; page < 6 && open(); ++page) {
    frame();
    for (uint32_t c : shown())
      if (c) seen.push_back(c);
    frame({KEY_RETURN});
  }
  frame();
  EXPECT_FALSE(open());
  EXPECT_EQ(seen, (std::vector<uint32_t>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
}

TEST_F(MessageWindow, OpenerBelowSeesThePageInTheSameFrameOneAboveInTheNext) {
  struct Case {
    int slot;
    int framesToShow;
  };
  // A task below the window's slot updates before it, so the window takes its first page in the
  // same frame. One above updates after it: the window's turn has passed, and the page comes in
  // the next frame.
  for (const Case c : {Case{SLOT_EVENT_RUNNER, 1}, Case{SLOT_ENCOUNTER_WARD, 2}}) {
    SCOPED_TRACE(c.slot);
    killAllTasks();
    startOpener(c.slot, {.closeMode = MESSAGE_CLOSE_ALL, .lines = 2});
    // The key that made the opener open is held on: it is no fresh press
    // when the window first waits.
    h.holdKeys({KEY_RETURN});
    frame();
    ASSERT_TRUE(open());
    EXPECT_EQ(g_taskPool[c.slot].updateOn, 0u) << "the opener is stopped";
    EXPECT_EQ(g_taskPool[c.slot].drawOn, 1u) << "and still drawn";
    EXPECT_EQ(shown()[0], c.framesToShow == 1 ? 13u : 0u);
    frame();
    EXPECT_EQ(shown(), (std::vector<uint32_t>{13, 14, 0}));
    // Return has been down since before the window opened, so it does not turn the page however
    // long it is held.
    frame();
    EXPECT_EQ(shown(), (std::vector<uint32_t>{13, 14, 0}));
    // The key must be seen up for a frame before pressing it again counts as a fresh press.
    h.holdKeys({});
    frame();  // released
    frame({KEY_RETURN});
    frame();
    EXPECT_FALSE(open());
  }
}

TEST_F(MessageWindow, EachCloseModeResumesExactlyItsGroups) {
  const uint32_t groups[] = {GROUP_BATTLE_UNIT,  GROUP_BATTLE_CONTROLLER, GROUP_EVENT_RUNNER,
                             GROUP_TREASURE_CHEST, GROUP_SHOP,           GROUP_ITEM_MENU,
                             GROUP_DAMAGE_DIGIT, GROUP_FIELD_VIEW};
  constexpr int N = sizeof groups / sizeof groups[0];
  struct Case {
    uint32_t mode;
    std::vector<uint32_t> resumed;
  };
  const Case cases[] = {
      {0, {GROUP_BATTLE_UNIT, GROUP_BATTLE_CONTROLLER}},
      {1, {GROUP_EVENT_RUNNER, GROUP_TREASURE_CHEST}},
      {2, std::vector<uint32_t>(groups, groups + N)},
      {3, {GROUP_EVENT_RUNNER, GROUP_SHOP}},
      {4, {GROUP_ITEM_MENU}},
      {5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    killAllTasks();
    for (int i = 0; i < N; ++i) startTask(takeTaskSlot(40 + i), groups[i], nothing, nothing);
    // The field view was stopped and hidden before the window opened.
    TaskSlot* hidden = &g_taskPool[40 + N - 1];
    hidden->updateOn = hidden->drawOn = 0;
    // Opened with no line: it closes in its first update.
    ASSERT_NE(openMessageWindow(366, c.mode, 0, MESSAGE_TINT_TRANSLUCENT), nullptr);
    // Opening stops every one of these groups at once, before any frame runs and whatever the
    // close mode is.
    for (int i = 0; i < N; ++i) EXPECT_EQ(g_taskPool[40 + i].updateOn, 0u) << groups[i];
    frame();
    EXPECT_FALSE(open());
    for (int i = 0; i < N; ++i) {
      bool resumed = false;
      for (uint32_t g : c.resumed) resumed |= g == groups[i];
      EXPECT_EQ(g_taskPool[40 + i].updateOn, resumed ? 1u : 0u) << "group " << groups[i];
      // Opening leaves drawing on, so the other groups stay drawn in all modes. The field view,
      // hidden beforehand, becomes visible only if its group is resumed, which mode 2 alone does.
      EXPECT_EQ(g_taskPool[40 + i].drawOn, (i < N - 1 || resumed) ? 1u : 0u) << groups[i];
    }
  }
}

// The opener's slot comes before the window's, so the window is updated, finds no line and closes
// within the opening frame. That frame's drawing was already over, and by the next one the window
// is gone.
TEST_F(MessageWindow, AnEmptyWindowOpenedBelowClosesInTheOpeningFrameUndrawn) {
  startOpener(SLOT_TREASURE_CHEST, {.closeMode = MESSAGE_CLOSE_CHEST, .lines = 0});
  frame();
  EXPECT_NE(g_opened, nullptr);
  EXPECT_FALSE(open());
  frame();
  EXPECT_TRUE(h.graphics.draws.empty());
}

}  // namespace
