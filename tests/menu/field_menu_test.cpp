/*
 * Runs the field menu on a live field: opening it with Shift, moving its cursor, taking each
 * option, the quit question and the drawn window. The hooks that would open the command menu and
 * the save screen only note their calls in g_calls, so no screen comes up to resume the field
 * later. Opening the menu turns off the updates of the field's tasks, and a test that goes on
 * after a screen was called turns them on again with setAllTaskFlags.
 */
#include "menu/field_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_hooks.h"
#include "field/field_test_util.h"
#include "field/boat.h"
#include "field/field_view.h"
#include "field/walkers.h"
#include "menu/menu_hooks.h"
#include "render/resources.h"
#include "render/ui_test_util.h"
#include "sound/sound.h"
#include "menu_test_util.h"
#include "state/party.h"

namespace {

// What the hooks above the menu were asked to do.
struct HookCalls {
  int commandMenus = 0;
  // Mode, then fromField, for each call: the save row logs {0, 1} and the load row {1, 1}.
  std::vector<std::pair<int32_t, int32_t>> saveScreens;
};
HookCalls g_calls;

// The party standing on an open field with the field view running.
class FieldMenuTest : public menutest::CampMenuTest {
 protected:
  void SetUp() override {
    CampMenuTest::SetUp();
    g_calls = HookCalls{};
    g_menuHooks.openCommandMenu = [] { ++g_calls.commandMenus; };
    g_menuHooks.openSaveScreen = [](int32_t mode, int32_t fromField) {
      g_calls.saveScreens.emplace_back(mode, fromField);
      // Answering 1 says that a screen opened, so the menu closes and leaves the field paused for
      // it.
      return 1;
    };
    g_saveAllowed = 1;
    startField({"#######", "#.....#", "#.....#", "#.....#", "#######"}, 2, 2, 270.0f);
  }

  // Opens the menu with Shift; the next frame's keys are read by it.
  void openMenu() {
    press({KEY_SHIFT});
    ASSERT_NE(fieldMenuWork(), nullptr);
  }
  void confirmRow(uint32_t row) {
    // Eight presses are more than the five rows of the main list, so a cursor that never reaches
    // the row fails the check below and does not loop for ever. The menu must be open on entry.
    for (int i = 0; i < 8 && fieldMenuWork()->cursor != row; ++i) press({KEY_DOWN});
    ASSERT_EQ(fieldMenuWork()->cursor, row);
    frame({KEY_RETURN});
  }
  static WalkerWork* leader() { return taskWork<WalkerWork>(&g_taskPool[0]); }
};

TEST_F(FieldMenuTest, ShiftOpensTheMenuOverTheFrozenFieldAndTheLeaderIgnoresTheArrows) {
  struct Case {
    int32_t saveAllowed;
    uint32_t wantSave;
  };
  // The menu stores saveAllowed as 0 or 1: a global value of 7 must come out as 1.
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{7, 1}}) {
    g_saveAllowed = c.saveAllowed;
    const float x0 = leader()->x, z0 = leader()->z;
    // Shift and an arrow go down in the same frame. The menu has to win: the leader may not begin
    // a step, which subStepsLeft at 0 shows below.
    frame({KEY_SHIFT, KEY_RIGHT});
    const FieldMenuWork* w = fieldMenuWork();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_taskPool[SLOT_FIELD_MENU].group, GROUP_FIELD_MENU);
    EXPECT_TRUE(requested(SOUND_PAUSE));
    EXPECT_EQ(w->saveAllowed, c.wantSave);
    EXPECT_EQ(w->x, 2.0f);
    EXPECT_EQ(w->y, 120.0f);
    EXPECT_EQ(w->optionCount, 5u);
    EXPECT_EQ(w->cursor, 0u);
    EXPECT_EQ(w->optionIds, g_mainMenuOptions);
    EXPECT_EQ(w->tint, 0x64FFFFFFu);
    EXPECT_EQ(w->state, &chooseFieldMenuOption);
    EXPECT_EQ(leader()->subStepsLeft, 0);
    // Only the field view and the menu keep running: the water moves, the
    // party stands still under held arrows.
    const int32_t water = taskWork<FieldViewWork>(&g_taskPool[SLOT_FIELD_VIEW])->waterIndex;
    // The arrow is held over both frames, so a leader that still read the keys would walk off.
    h.holdKeys({KEY_RIGHT});
    frame();
    frame();
    h.holdKeys({});
    EXPECT_NE(taskWork<FieldViewWork>(&g_taskPool[SLOT_FIELD_VIEW])->waterIndex, water);
    EXPECT_EQ(leader()->x, x0);
    EXPECT_EQ(leader()->z, z0);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(g_taskPool[s].updateOn, 0u);
    // The cursor is on the first row, so Return closes the menu and the field runs again for the
    // next case.
    press({KEY_RETURN});  // close
    ASSERT_EQ(fieldMenuWork(), nullptr);
  }
}

TEST_F(FieldMenuTest, TheBoatOpensItWithoutSavingAndAShiftHeldOverFramesOpensNothing) {
  h.holdKeys({KEY_SHIFT});
  frame();  // pressed: opens
  // Shift stays held while Return closes the menu, so the next frame sees Shift down but not newly
  // pressed.
  frame({KEY_RETURN});
  ASSERT_EQ(fieldMenuWork(), nullptr);
  frame();  // still held: no press
  EXPECT_EQ(fieldMenuWork(), nullptr);
  h.holdKeys({});
  frame();
  // The sailing boat's check through its hook, made while a key press is on.
  for (KeyState& k : g_keys) k.now = k.before = 0;
  // Only the current sample is set, which makes this a fresh press. The hook is called directly,
  // with no boat on the field.
  g_keys[KEY_SHIFT].now = 0x80;
  EXPECT_EQ(g_boatHooks.openFieldMenuOnKeyNoSave(), 1);
  ASSERT_NE(fieldMenuWork(), nullptr);
  // SetUp allows saving, so the 0 comes from the boat's way of opening the menu.
  EXPECT_EQ(fieldMenuWork()->saveAllowed, 0u);
  g_keys[KEY_SHIFT].now = 0;
  EXPECT_EQ(openFieldMenuOnKey(), 0u);
}

TEST_F(FieldMenuTest, TheCursorWrapsAndEscapeDoesNothing) {
  openMenu();
  struct Step {
    int key;
    uint32_t want;
    bool sound;
  };
  // Each step goes on from the row before it. Up from row 0 wraps to 4, the last of five. A key
  // that moves nothing, Escape among them, makes no sound.
  const Step steps[] = {{KEY_UP, 4, true},   {KEY_DOWN, 0, true},   {KEY_DOWN, 1, true},
                        {KEY_ESCAPE, 1, false}, {KEY_UP, 0, true}, {KEY_A, 0, false}};
  for (const Step& s : steps) {
    frame({s.key});
    ASSERT_NE(fieldMenuWork(), nullptr) << s.key;
    EXPECT_EQ(fieldMenuWork()->cursor, s.want) << s.key;
    EXPECT_EQ(requested(SOUND_PUYO), s.sound) << s.key;
    frame();
  }
}

TEST_F(FieldMenuTest, EachMainOptionActsAndClosesOrStays) {
  struct Case {
    const char* name;
    int32_t saveAllowed;
    uint32_t row;
    bool closes, resumes;
    int commandMenus;
    std::vector<std::pair<int32_t, int32_t>> saveScreens;
  };
  // Only close resumes the field; camp, save and load leave it paused for the screen they call.
  // Without leave to save, the save row calls nothing and keeps the menu open, while load works as
  // usual.
  const Case cases[] = {
      {"close", 1, 0, true, true, 0, {}},
      {"camp commands", 1, 1, true, false, 1, {}},
      {"save", 1, 2, true, false, 0, {{0, 1}}},
      {"save refused", 0, 2, false, false, 0, {}},
      {"load", 1, 3, true, false, 0, {{1, 1}}},
      {"load without saving", 0, 3, true, false, 0, {{1, 1}}},
  };
  for (const Case& c : cases) {
    g_calls = HookCalls{};
    g_saveAllowed = c.saveAllowed;
    openMenu();
    confirmRow(c.row);
    EXPECT_EQ(fieldMenuWork() == nullptr, c.closes) << c.name;
    EXPECT_EQ(g_calls.commandMenus, c.commandMenus) << c.name;
    EXPECT_EQ(g_calls.saveScreens, c.saveScreens) << c.name;
    EXPECT_EQ(g_taskPool[0].updateOn, c.resumes ? 1u : 0u) << c.name;
    if (!c.closes) {
      EXPECT_TRUE(requested(SOUND_FAIL)) << c.name;
      EXPECT_EQ(fieldMenuWork()->cursor, c.row) << c.name;
      // A refused save leaves the menu up, and the next case has to open a new one.
      killTaskGroup(GROUP_FIELD_MENU);
    }
    // What the opened screens would do on their way out.
    setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  }
}

TEST_F(FieldMenuTest, ScreensNotBuiltYetLeaveTheFieldRunning) {
  // With the default hooks no save screen takes over, so the menu must resume the field itself on
  // closing, or it would stay frozen.
  g_menuHooks = defaultMenuHooks();
  for (uint32_t row : {2u, 3u}) {  // save, load
    openMenu();
    confirmRow(row);
    EXPECT_EQ(fieldMenuWork(), nullptr) << row;
    EXPECT_EQ(g_taskPool[0].updateOn, 1u) << row;
  }
}

TEST_F(FieldMenuTest, QuitAsksAndItsYesReturnsToTheTitle) {
  openMenu();
  confirmRow(4);
  // The quit question reuses the same task and work, so this pointer also serves for the checks
  // after the list has changed back.
  const FieldMenuWork* w = fieldMenuWork();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->optionCount, 2u);
  EXPECT_EQ(w->cursor, 0u);
  EXPECT_EQ(w->optionIds, g_quitMenuOptions);
  // The left edge of the frame image tells which list is shown: 767 for the question, 642 for the
  // main list.
  EXPECT_EQ(w->frame[0], 767.0f);
  EXPECT_EQ(w->title[1], 202.0f);
  press({KEY_UP});  // wraps to yes
  EXPECT_EQ(w->cursor, 1u);
  press({KEY_DOWN});
  press({KEY_RETURN});  // no: the main list from its first row
  EXPECT_EQ(w->optionCount, 5u);
  EXPECT_EQ(w->cursor, 0u);
  EXPECT_EQ(w->optionIds, g_mainMenuOptions);
  EXPECT_EQ(w->frame[0], 642.0f);
  confirmRow(4);
  // Row 1 of the question is yes. It frees the menu and the leader's slot as the title screen
  // takes its own.
  confirmRow(1);
  EXPECT_FALSE(g_taskPool[SLOT_FIELD_MENU].inUse);
  EXPECT_FALSE(g_taskPool[0].inUse);
  EXPECT_TRUE(g_taskPool[SLOT_TITLE_SCREEN].inUse);
}

TEST_F(FieldMenuTest, AnEventIsRefusedWhileTheMenuIsOpen) {
  openMenu();
  EXPECT_EQ(g_fieldHooks.startEvent(1), 0);
  EXPECT_FALSE(g_taskPool[SLOT_EVENT_RUNNER].inUse);
  // A taken slot creates no second menu.
  EXPECT_EQ(createFieldMenuTask(2, 1, g_quitMenuOptions, 0, FIELD_MENU_QUIT_FRAME,
                                FIELD_MENU_QUIT_TITLE),
            0);
  // The refused call asked for two options; five shows that the open menu's work was not
  // overwritten.
  EXPECT_EQ(fieldMenuWork()->optionCount, 5u);
}

TEST_F(FieldMenuTest, TheWindowDrawsItsRowsWithTheSaveImageOfItsMode) {
  for (const int32_t saveAllowed : {1, 0}) {
    g_saveAllowed = saveAllowed;
    openMenu();
    press({KEY_DOWN});
    std::vector<ScreenImage> atlas;
    for (const ScreenImage& i : screenImages(h.graphics, 2048))
      if (i.texture == g_uiAtlas) atlas.push_back(i);
    auto drawnAt = [&](float x, float y, Rect4 texel) {
      for (const ScreenImage& i : atlas)
        if (i.screen.l == x && i.screen.t == y && i.texel == texel) return true;
      return false;
    };
    // The frame is 123 wide: images centre on it, rows 27 apart from y 155.
    EXPECT_TRUE(drawnAt(2, 120, {642, 50, 644, 221}));  // left border strip
    EXPECT_TRUE(drawnAt(14, 126, {1, 596, 101, 614}));  // title
    EXPECT_TRUE(drawnAt(4, 182, {228, 620, 239, 641}));  // cursor on row 1
    // This image is 101 wide, so it starts (123 - 101) / 2 = 11 right of the frame's x of 2, at
    // 13.
    EXPECT_TRUE(drawnAt(13, 155, {767, 224, 868, 243}));
    EXPECT_TRUE(drawnAt(23, 182, {769, 289, 850, 309}));
    if (saveAllowed)
      EXPECT_TRUE(drawnAt(33, 209, {767, 245, 828, 264}));
    else
      EXPECT_TRUE(drawnAt(33, 209, {1342, 251, 1403, 271}));
    // Here the width is 56, which gives 2 + 33.5 = 35.5; the image is expected at 36.
    EXPECT_TRUE(drawnAt(36, 236, {769, 268, 825, 287}));
    EXPECT_TRUE(drawnAt(13, 263, {787, 202, 888, 222}));
    killTaskGroup(GROUP_FIELD_MENU);
    // Killing the menu does not resume the field, and the next pass needs it running to open the
    // menu with Shift.
    setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  }
}

}  // namespace
