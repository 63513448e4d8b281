/*
 * Drives the command grid and the monster grid with key presses over a paused field and checks
 * where each cell leads. The fixture swaps the screen openers in g_menuHooks for recorders that
 * log a name in g_calls and answer g_opened, then walks through the field menu to open the command
 * grid. Choosing a cell calls an opener, and its answer decides whether the grid closes or stays.
 * The last test puts the default openers back and looks at the task slots instead. Since a taken
 * slot refuses a second menu, tests close or kill one grid before they open it again.
 */
#include "menu/command_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_test_util.h"
#include "field/field_view.h"
#include "field/walkers.h"
#include "menu/field_menu.h"
#include "menu/menu_hooks.h"
#include "render/menu_widgets.h"
#include "render/ui_test_util.h"
#include "sound/sound.h"
#include "menu_test_util.h"
#include "state/party.h"

namespace {

// The screens the grids lead to, as named calls; each answers g_opened.
std::vector<std::string> g_calls;
// 1 makes the recorded screens report that they opened, 0 that they refused.
int g_opened = 1;

int record(const std::string& name) {
  g_calls.push_back(name);
  return g_opened;
}

// The party on an open field, paused under the field menu's camp row.
class CommandMenuTest : public menutest::CampMenuTest {
 protected:
  void SetUp() override {
    CampMenuTest::SetUp();
    g_calls.clear();
    g_opened = 1;
    g_menuHooks.openOptions = [] { return record("options"); };
    // The argument goes into the logged name because it tells the two grids apart: the command
    // grid passes 0 for the party, the monster grid 1 for the roster.
    g_menuHooks.openStatusMenu = [](uint32_t s) { return record("status " + std::to_string(s)); };
    g_menuHooks.openMagicMenu = [](uint32_t s) { return record("magic " + std::to_string(s)); };
    g_menuHooks.openItemMenu = [](uint32_t s) { return record("items " + std::to_string(s)); };
    g_menuHooks.openOrderMenu = [] { return record("order"); };
    g_menuHooks.openRosterScreen = [] { return record("roster"); };
    startField({"#####", "#...#", "#...#", "#####"}, 2, 1, 270.0f);
    // Shift opens the field menu, Down moves to its second row and Return takes it. The empty
    // frame at the end lets Return go, so the next Return counts as a new press.
    press({KEY_SHIFT});
    press({KEY_DOWN});
    frame({KEY_RETURN});  // camp commands
    ASSERT_NE(commandMenuWork(), nullptr);
    frame();
  }
  void TearDown() override {
    // The hooks are global; left in place, the recorders would answer for later tests too.
    g_menuHooks = defaultMenuHooks();
    CampMenuTest::TearDown();
  }

  // Moves a grid cursor onto (column, row) by Down and Right from (0, 0).
  template <class Work>
  void moveTo(Work* (*live)(), int32_t column, int32_t row) {
    // Starts from the first cell, so the grid must be freshly opened. In the command grid (1, 3)
    // cannot be a target: Right from (0, 3) meets the empty cell and goes home to (0, 0).
    for (int32_t r = 0; r < row; ++r) press({KEY_DOWN});
    for (int32_t c = 0; c < column; ++c) press({KEY_RIGHT});
    // The work is looked up again after the presses, as one of them may have closed the menu. A
    // failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_NE(live(), nullptr);
    ASSERT_EQ(live()->column, column);
    ASSERT_EQ(live()->row, row);
  }
};

TEST_F(CommandMenuTest, TheCampRowOpensTheGridOverThePausedField) {
  // The field menu has closed itself; the grid took over the pause.
  EXPECT_EQ(fieldMenuWork(), nullptr);
  const CommandMenuWork* w = commandMenuWork();
  EXPECT_EQ(g_taskPool[SLOT_COMMAND_MENU].group, GROUP_COMMAND_MENU);
  EXPECT_EQ(w->state, &chooseMenuCommand);
  EXPECT_EQ(w->column, 0);
  EXPECT_EQ(w->row, 0);
  EXPECT_FALSE(fieldRuns());
  // A second menu is refused while the slot is taken.
  EXPECT_EQ(openCommandMenu(), 0);

  // Panel, seven cells and a blank, the cursor left of the first cell.
  frame();
  const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
  // Matches the screen corner and the top-left of the source image only, not its size.
  auto drawn = [&](float x, float y, const float* rect) {
    for (const ScreenImage& i : images)
      if (i.screen.l == x && i.screen.t == y && i.texel.l == rect[0] && i.texel.t == rect[1])
        return true;
    return false;
  };
  const float panel[4] = {0, 1474, 290, 1594};
  EXPECT_TRUE(drawn(0, 0, panel));
  EXPECT_TRUE(drawn(16, 8, g_commandCellRects[COMMAND_CLOSE]));
  // Cells lie 150 apart across and 26 down from (16, 8), so column 1, row 3 is at (166, 8 + 3 * 26
  // = 86).
  EXPECT_TRUE(drawn(166, 86, g_commandCellRects[COMMAND_NONE]));
  EXPECT_TRUE(drawn(16, 86, g_commandCellRects[COMMAND_MONSTERS]));
  EXPECT_TRUE(drawn(4, 8, MENU_CURSOR_RECT));
}

TEST_F(CommandMenuTest, TheCursorWrapsAndNeverRestsOnTheEmptyCell) {
  struct Step {
    int key;
    int32_t column, row;
  };
  // Each step starts where the one before left the cursor, so their order matters. Left from (0,
  // 0) wraps to column 1, and Right from (1, 1) wraps back to column 0.
  const Step steps[] = {
      {KEY_UP, 0, 3},    // wraps up to the monster menu
      {KEY_RIGHT, 0, 0},  // the empty cell sends it home
      {KEY_LEFT, 1, 0},  {KEY_DOWN, 1, 1}, {KEY_DOWN, 1, 2},
      {KEY_DOWN, 0, 0},  // from options onto the empty cell
      {KEY_DOWN, 0, 1},  {KEY_RIGHT, 1, 1}, {KEY_RIGHT, 0, 1}, {KEY_UP, 0, 0},
  };
  for (const Step& s : steps) {
    frame({s.key});
    const CommandMenuWork* w = commandMenuWork();
    ASSERT_NE(w, nullptr) << s.key;
    EXPECT_EQ(w->column, s.column) << s.key;
    EXPECT_EQ(w->row, s.row) << s.key;
    EXPECT_TRUE(requested(SOUND_PUYO)) << s.key;
    // An empty frame between the steps makes a repeated key, such as Down after Down, a new press
    // each time.
    frame();
  }
}

TEST_F(CommandMenuTest, EachCommandClosesTheGridAndOpensItsScreen) {
  struct Case {
    int32_t column, row;
    int key;
    const char* call;
  };
  const Case cases[] = {
      {1, 0, KEY_RETURN, "status 0"}, {0, 1, KEY_Z, "magic 0"},  {1, 1, KEY_RETURN, "items 0"},
      {0, 2, KEY_Z, "order"},         {1, 2, KEY_RETURN, "options"},
  };
  for (const Case& c : cases) {
    // The first case uses the grid that SetUp opened; each choice closes it, so the later cases
    // open their own.
    if (!commandMenuWork()) {
      ASSERT_EQ(openCommandMenu(), 1);
    }
    frame();
    g_calls.clear();
    moveTo(commandMenuWork, c.column, c.row);
    frame({c.key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << c.call;
    EXPECT_EQ(g_calls, std::vector<std::string>{c.call});
    EXPECT_EQ(commandMenuWork(), nullptr) << c.call;
    // The field must stay paused, since the chosen screen now lies over it.
    EXPECT_FALSE(fieldRuns()) << c.call;
  }
  // The monster menu opens with its cursor on back.
  ASSERT_EQ(openCommandMenu(), 1);
  frame();
  moveTo(commandMenuWork, 0, 3);
  press({KEY_RETURN});
  EXPECT_EQ(commandMenuWork(), nullptr);
  // The monster menu has no recorder here: it really opens, so its slot and cursor can be checked.
  ASSERT_NE(monsterMenuWork(), nullptr);
  EXPECT_EQ(g_taskPool[SLOT_MONSTER_MENU].group, GROUP_MONSTER_MENU);
  EXPECT_EQ(monsterMenuWork()->column, 0);
  EXPECT_EQ(monsterMenuWork()->row, 0);
}

TEST_F(CommandMenuTest, EscapeResumesAtOnceAndCloseAsksFirst) {
  frame({KEY_ESCAPE});
  EXPECT_TRUE(requested(SOUND_PUYO));
  EXPECT_EQ(commandMenuWork(), nullptr);
  EXPECT_TRUE(fieldRuns());

  // Escape let the field run again. It is paused by hand here, or the last check, that yes resumes
  // it, would hold without the menu doing anything.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  ASSERT_EQ(openCommandMenu(), 1);
  frame();
  // The way to close leads through other cells and back to (0, 0), the cell the question must
  // return to after no.
  moveTo(commandMenuWork, 1, 1);
  press({KEY_UP});
  press({KEY_LEFT});
  press({KEY_RETURN});  // close: the question on no
  CommandMenuWork* w = commandMenuWork();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->state, &confirmCloseCommandMenu);
  EXPECT_EQ(w->choice, 0u);
  frame();
  bool question = false;
  for (const ScreenImage& i : screenImages(h.graphics, UI_SHEET_SIZE))
    question = question || (i.texel.l == 468 && i.texel.t == 1561);
  EXPECT_TRUE(question);
  press({KEY_ESCAPE});  // the question ignores Escape
  EXPECT_EQ(w->state, &confirmCloseCommandMenu);
  press({KEY_RETURN});  // no: back to the grid where it was
  EXPECT_EQ(w->state, &chooseMenuCommand);
  EXPECT_EQ(w->column, 0);
  EXPECT_EQ(w->row, 0);
  // The question starts on no again, so one Down is needed before Return means yes.
  press({KEY_RETURN});
  press({KEY_DOWN});  // yes
  press({KEY_RETURN});
  EXPECT_EQ(commandMenuWork(), nullptr);
  EXPECT_TRUE(fieldRuns());
}

TEST_F(CommandMenuTest, TheMonsterMenuLeadsToTheRosterMenusOrRefuses) {
  struct Case {
    int32_t column, row;
    int32_t rosterCount;
    int opened;
    std::vector<std::string> calls;
    bool closes, fail;
  };
  // The grid does not look at the roster count for status, magic and items: it calls the opener
  // even at 0, stays open when that answers 0, and requests no failure sound itself. The roster
  // cell differs. With a count of 0 it refuses on its own, with the sound and no call, even though
  // g_opened is 1 in that case.
  const Case cases[] = {
      {1, 0, 2, 1, {"status 1"}, true, false}, {1, 0, 0, 0, {"status 1"}, false, false},
      {0, 1, 2, 1, {"magic 1"}, true, false},  {0, 1, 0, 0, {"magic 1"}, false, false},
      {1, 1, 2, 1, {"items 1"}, true, false},  {1, 1, 0, 0, {"items 1"}, false, false},
      {0, 2, 2, 1, {"roster"}, true, false},   {0, 2, 2, 0, {"roster"}, false, false},
      {0, 2, 0, 1, {}, false, true},
  };
  press({KEY_ESCAPE});
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.column) + "," + std::to_string(c.row) + " roster " +
                             std::to_string(c.rosterCount) + " opened " + std::to_string(c.opened);
    // Closing the command grid resumed the field, as may the case before. The pause comes before
    // the menu is opened, so it falls on the field's tasks and not on the new menu.
    setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
    if (!monsterMenuWork()) {
      ASSERT_EQ(openMonsterMenu(), 1);
    }
    frame();
    g_rosterCount = c.rosterCount;
    g_opened = c.opened;
    g_calls.clear();
    moveTo(monsterMenuWork, c.column, c.row);
    frame({KEY_Z});
    EXPECT_TRUE(requested(SOUND_PUYO)) << name;
    EXPECT_EQ(requested(SOUND_FAIL), c.fail) << name;
    EXPECT_EQ(g_calls, c.calls) << name;
    EXPECT_EQ(monsterMenuWork() == nullptr, c.closes) << name;
    EXPECT_EQ(commandMenuWork(), nullptr) << name;
    frame();
    // Reopened each time, so the cursor starts on the first cell.
    if (monsterMenuWork()) killTaskGroup(GROUP_MONSTER_MENU);
  }
  // Back and Escape both return to the command menu on close; the empty
  // cell sends the cursor home.
  for (int key : {KEY_RETURN, KEY_ESCAPE}) {
    ASSERT_EQ(openMonsterMenu(), 1);
    frame();
    // Up wraps to the last row and Right then meets the empty cell, which leads back to (0, 0).
    // That cell is back, so Return does the same as Escape.
    press({KEY_UP});
    press({KEY_RIGHT});
    ASSERT_EQ(monsterMenuWork()->column, 0);
    ASSERT_EQ(monsterMenuWork()->row, 0);
    frame({key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << key;
    EXPECT_EQ(monsterMenuWork(), nullptr) << key;
    ASSERT_NE(commandMenuWork(), nullptr) << key;
    EXPECT_EQ(commandMenuWork()->column, 0);
    EXPECT_EQ(commandMenuWork()->row, 0);
    EXPECT_FALSE(fieldRuns());
    frame();
    // The next pass expects a newly opened command menu, and a slot still taken would refuse it.
    killTaskGroup(GROUP_COMMAND_MENU);
  }
}

TEST_F(CommandMenuTest, EveryRowOpensItsScreenAndARefusalKeepsTheGrid) {
  g_menuHooks = defaultMenuHooks();
  // No party: the status screen refuses and the grid stays, still paused.
  g_partyCount = 0;
  moveTo(commandMenuWork, 1, 0);
  frame({KEY_RETURN});
  EXPECT_TRUE(requested(SOUND_FAIL));
  EXPECT_NE(commandMenuWork(), nullptr);
  EXPECT_EQ(g_taskPool[SLOT_STATUS_SCREEN].inUse, 0u);
  EXPECT_FALSE(fieldRuns());
  // So does the options row while no options screen is put in.
  killTaskGroup(GROUP_COMMAND_MENU);
  // A new grid puts the cursor on (0, 0), where moveTo has to start.
  ASSERT_EQ(openCommandMenu(), 1);
  frame();
  moveTo(commandMenuWork, 1, 2);
  frame({KEY_RETURN});
  EXPECT_TRUE(requested(SOUND_FAIL));
  EXPECT_NE(commandMenuWork(), nullptr);
  EXPECT_FALSE(fieldRuns());
  killTaskGroup(GROUP_COMMAND_MENU);

  const int32_t slots[1] = {0}, ids[1] = {1};
  // One member is enough for the four screens below to open; with none, the status screen refused
  // above.
  ASSERT_EQ(setUpParty(slots, ids, 1), 1);
  struct Case {
    int32_t column, row;
    int slot;
    uint32_t group;
  };
  const Case cases[] = {
      {1, 0, SLOT_STATUS_SCREEN, GROUP_STATUS_SCREEN},
      {0, 1, SLOT_MAGIC_MENU, GROUP_MAGIC_MENU},
      {1, 1, SLOT_ITEM_MENU, GROUP_ITEM_MENU},
      {0, 2, SLOT_PARTY_ORDER_MENU, GROUP_PARTY_ORDER_MENU},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(openCommandMenu(), 1);
    frame();
    moveTo(commandMenuWork, c.column, c.row);
    press({KEY_RETURN});
    EXPECT_EQ(commandMenuWork(), nullptr) << c.slot;
    EXPECT_EQ(g_taskPool[c.slot].inUse, 1u) << c.slot;
    EXPECT_EQ(g_taskPool[c.slot].group, c.group) << c.slot;
    EXPECT_FALSE(fieldRuns()) << c.slot;
    // Frees the screen's slot before the next case opens the grid again.
    killTaskGroup(c.group);
  }
  // The roster screen from the monster menu.
  g_monsterRoster[4].inUse = 1;
  // The count is set along with the entry because the monster menu refuses the roster screen at 0.
  g_rosterCount = 1;
  ASSERT_EQ(openMonsterMenu(), 1);
  frame();
  moveTo(monsterMenuWork, 0, 2);
  press({KEY_RETURN});
  EXPECT_EQ(monsterMenuWork(), nullptr);
  EXPECT_EQ(g_taskPool[SLOT_ROSTER_SCREEN].inUse, 1u);
  EXPECT_FALSE(fieldRuns());
}

}  // namespace
