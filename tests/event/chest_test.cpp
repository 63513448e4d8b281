#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/chest_commands.h"
#include "event_test_util.h"
#include "field/treasure_chest.h"
#include "render/glyph_codes.h"
#include "render/message_window.h"
#include "state/inventory.h"

namespace {

using eventtest::EventTest;

void idle(TaskSlot*) {}

class Chest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    g_gold = 2000;
    resetInventory();
    g_cellAttr[CHEST_CELL] = CELL_OCCUPIED;
  }

  // A stand-in for a task that draws the chest's model.
  static TaskSlot* modelTask(uint32_t tag) {
    TaskSlot* s = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
    startTask(s, GROUP_TALK_OBJECT, idle, idle);
    s->tag = tag;
    return s;
  }
  static MessageWindowWork* window() {
    TaskSlot* s = &g_taskPool[SLOT_MESSAGE_WINDOW];
    return s->inUse ? taskWork<MessageWindowWork>(s) : nullptr;
  }
  static int32_t countOf(uint32_t item) {
    int32_t n = 0;
    for (const InventorySlot& s : g_inventory) n += s.itemId == item ? s.count : 0;
    return n;
  }
  // Runs the event to its end, confirming every message window page; the
  // pages are kept. False when it has not ended within 60 frames.
  bool runToEnd(std::vector<GlyphLine>* pages = nullptr) {
    for (int f = 0; f < 60 && running(); ++f) {
      MessageWindowWork* w = window();
      if (w && w->state == messageWindowWaitKey) {
        if (pages)
          for (const GlyphLine& l : w->shownLines)
            if (l.codes[0]) pages->push_back(l);
        frame({KEY_RETURN});
      } else {
        frame();
      }
    }
    return !running();
  }
  static bool sameLine(const GlyphLine& a, const GlyphLine& b) {
    for (int i = 0; i < MESSAGE_LINE_GLYPHS; ++i)
      if (a.codes[i] != b.codes[i]) return false;
    return true;
  }

  // Column 2, row 1 of the 6 x 5 test map.
  static constexpr int32_t CHEST_CELL = 1 * 6 + 2;
};

TEST_F(Chest, AGoldChestPaysShowsTheAmountAndVanishesInTheSameFrame) {
  TaskSlot* model = modelTask(5);
  TaskSlot* second = modelTask(5);
  start("#17,0,500,2,1,5,1,#99,");
  frame();  // the runner's first step
  frame();  // command 17: the chest acts at once
  EXPECT_EQ(g_gold, 2500);
  EXPECT_TRUE(soundRequested(SOUND_COIN));
  EXPECT_FALSE(model->inUse);
  EXPECT_FALSE(second->inUse);
  EXPECT_EQ(g_cellAttr[CHEST_CELL], CELL_FREE);
  EXPECT_EQ(g_eventFlags[1], 1u);
  EXPECT_FALSE(isChestTaskLive());
  const MessageWindowWork* w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->closeMode, MESSAGE_CLOSE_CHEST);
  EXPECT_EQ(w->y, CHEST_MESSAGE_Y);
  EXPECT_EQ(w->tint, MESSAGE_TINT_TRANSLUCENT);
  GlyphLine expected{};
  appendNumberGlyphs(&expected, 500);
  appendGlyphs(&expected, glyphs::codesOf(U"Gてにいれた"));
  EXPECT_TRUE(sameLine(w->shownLines[0], expected));
  EXPECT_EQ(w->shownLines[1].codes[0], 0u);

  // The script waits while the window is open and goes on once it closes.
  frames(5);
  ASSERT_TRUE(running());
  EXPECT_EQ(runner()->step, waitChestDone);
  EXPECT_TRUE(runToEnd());
}

TEST_F(Chest, MoneyStopsAtTheCap) {
  g_gold = GOLD_MAX - 100;
  start("#17,0,500,2,1,5,1,#99,");
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(g_gold, GOLD_MAX);
}

TEST_F(Chest, AnItemChestAddsOneItemAndSetsItsFlag) {
  // Mode 1, and any other nonzero mode, gives an item.
  for (const char* script : {"#17,1,3,2,1,5,2,#99,", "#17,7,3,2,1,5,2,#99,"}) {
    SCOPED_TRACE(script);
    resetInventory();
    g_eventFlags[2] = 0;
    g_cellAttr[CHEST_CELL] = CELL_OCCUPIED;
    TaskSlot* model = modelTask(5);
    const uint32_t goldBefore = static_cast<uint32_t>(g_gold);
    start(script);
    frames(2);
    EXPECT_TRUE(soundRequested(SOUND_MAHOU2));
    std::vector<GlyphLine> pages;
    ASSERT_TRUE(runToEnd(&pages));
    EXPECT_EQ(countOf(3), 1);
    EXPECT_EQ(g_eventFlags[2], 1u);
    EXPECT_FALSE(model->inUse);
    EXPECT_EQ(g_cellAttr[CHEST_CELL], CELL_FREE);
    EXPECT_EQ(static_cast<uint32_t>(g_gold), goldBefore);
    GlyphLine expected{};
    appendGlyphs(&expected, g_itemTable[3].nameGlyphs);
    appendGlyphs(&expected, glyphs::codesOf(U"をてにいれた"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(sameLine(pages[0], expected));
  }
}

TEST_F(Chest, AFullInventoryRefusesTheItemAndLeavesTheChest) {
  for (InventorySlot& s : g_inventory) s = {7, ITEM_STACK_MAX};
  TaskSlot* model = modelTask(5);
  start("#17,1,3,2,1,5,2,#2,9,#99,");
  frames(2);
  EXPECT_FALSE(soundRequested(SOUND_MAHOU2));
  std::vector<GlyphLine> pages;
  ASSERT_TRUE(runToEnd(&pages));
  // The refusal is shown once, then the script goes on.
  ASSERT_EQ(pages.size(), 2u);
  GlyphLine expected{};
  appendGlyphs(&expected, g_itemTable[3].nameGlyphs);
  appendGlyphs(&expected, glyphs::codesOf(U"はもてない"));
  EXPECT_TRUE(sameLine(pages[0], expected));
  EXPECT_EQ(countOf(3), 0);
  EXPECT_EQ(g_eventFlags[2], 0u);
  EXPECT_EQ(g_eventFlags[9], 1u);
  EXPECT_TRUE(model->inUse);
  EXPECT_EQ(g_cellAttr[CHEST_CELL], CELL_OCCUPIED);
  EXPECT_FALSE(isChestTaskLive());
}

TEST_F(Chest, ABusyChestSlotReadsNothingAndTheScriptWaitsForIt) {
  start("#17,0,500,2,1,5,1,#2,7,#99,");
  ChestWork* held = createChestTask();
  ASSERT_NE(held, nullptr);
  held->state = nullptr;  // holds the slot until told to end
  frames(7);
  ASSERT_TRUE(running());
  EXPECT_EQ(runner()->step, waitChestDone);
  held->alive = 0;
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(g_gold, 2000);
  EXPECT_EQ(g_eventFlags[1], 0u);
  EXPECT_EQ(g_eventFlags[7], 1u);  // the next command after 17's opcode
}

TEST_F(Chest, BadNumbersDoNothingOutsideTheirTables) {
  struct Case {
    const char* script;
    int32_t gold;
    bool window;  // a message was shown
    bool flag1;
    bool modelKept;
  };
  const Case cases[] = {
      {"#17,1,34,2,1,5,1,#99,", 2000, false, false, true},  // no item 34: nothing at all
      {"#17,0,50,6,1,5,100,#99,", 2050, true, false, false},  // column past the edge, flag 100
      {"#17,0,50,2,1,0,1,#99,", 2050, true, true, true},      // tag 0 names no model
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    g_gold = 2000;
    for (uint32_t& f : g_eventFlags) f = 0;
    g_cellAttr[CHEST_CELL] = CELL_OCCUPIED;
    const int8_t wrapped = g_cellAttr[2 * 6];  // where column 6 of row 1 would wrap to
    TaskSlot* model = modelTask(5);
    start(c.script);
    bool shown = false;
    for (int f = 0; f < 60 && running(); ++f) {
      shown = shown || window() != nullptr;
      frame(window() ? std::vector<int>{KEY_RETURN} : std::vector<int>{});
    }
    EXPECT_FALSE(running());
    EXPECT_EQ(g_gold, c.gold);
    EXPECT_EQ(shown, c.window);
    EXPECT_EQ(g_cellAttr[2 * 6], wrapped);
    EXPECT_EQ(g_eventFlags[1] == 1, c.flag1);
    EXPECT_EQ(model->inUse != 0, c.modelKept);
    // The event ended through its own end: the frozen tasks run again.
    if (c.modelKept) {
      EXPECT_EQ(model->updateOn, 1u);
    }
    for (int f = 2; f < EVENT_FLAG_COUNT; ++f) EXPECT_EQ(g_eventFlags[f], 0u) << f;
    EXPECT_FALSE(isChestTaskLive());
    model->inUse = 0;
  }
}

}  // namespace
