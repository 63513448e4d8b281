/*
 * Checks the title menu, the yes/no box it leads to, the picture screen, and the start of a new
 * game, all by key presses on a booted game. The title's task ends when an item is confirmed and
 * the item's action opens what comes next, so the tests follow which task slots are live. A
 * refused question or a failed start must bring the title back. Some tests swap entries of the
 * global action table, which the fixture saves and restores around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/shell.h"
#include "core/task_slots.h"
#include "frontend/confirm_box.h"
#include "frontend/title.h"
#include "frontend_test_util.h"
#include "render/glyph_text.h"
#include "render/menu_widgets.h"
#include "render/resources.h"
#include "render/ui_test_util.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

using frontendtest::BootedTitle;

// The work is fetched from its fixed slot at each use, since title and box are ended and created
// again within a test.
TitleWork* title() { return taskWork<TitleWork>(&g_taskPool[SLOT_TITLE_SCREEN]); }
ConfirmBoxWork* box() { return taskWork<ConfirmBoxWork>(&g_taskPool[SLOT_YES_NO_BOX]); }

// Counts calls by answer number, 0 for no and 1 for yes. It is global because the actions are
// plain functions and can carry no state.
int s_answers[2];
void answerNo() { ++s_answers[0]; }
void answerYes() { ++s_answers[1]; }

class Title : public BootedTitle {
 protected:
  void SetUp() override {
    BootedTitle::SetUp();
    // Copies the table before a test can change it; TearDown writes the copy back so that the next
    // test finds the real actions.
    saved_ = std::to_array(g_titleActions);
    s_answers[0] = s_answers[1] = 0;
    h.step(1);  // the title's first update only enters its menu
  }
  void TearDown() override { std::copy(saved_.begin(), saved_.end(), g_titleActions); }
  std::array<TitleAction, TITLE_ITEM_COUNT> saved_{};
};

TEST_F(Title, OpensAtStartUpWithTheOpeningMusicAndOnlyOnce) {
  ASSERT_TRUE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_EQ(g_taskPool[SLOT_TITLE_SCREEN].group, GROUP_TITLE_SCREEN);
  EXPECT_EQ(liveSlotCount(), 1);
  EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
  EXPECT_EQ(title()->selected, 0);
  // A second title is refused and leaves the music alone.
  playMusic(MUSIC_FIELD);
  EXPECT_EQ(startTitleScreen(), 0);
  EXPECT_TRUE(musicPlaying(MUSIC_FIELD));
}

TEST_F(Title, TheMenuWrapsAndTakesOneKeyAFrame) {
  struct Case {
    std::vector<std::vector<int>> presses;
    int32_t column, row;
  };
  // The menu has two columns and three rows, and both directions wrap: Left from column 0 gives 1,
  // Up from row 0 gives 2. The item number is column + 2 * row, so Right, Down, Down ends on 1 + 2
  // * 2 = 5.
  const Case cases[] = {
      {{{KEY_RIGHT}}, 1, 0},
      {{{KEY_RIGHT}, {KEY_RIGHT}}, 0, 0},
      {{{KEY_LEFT}}, 1, 0},
      {{{KEY_UP}}, 0, 2},
      {{{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}}, 0, 0},
      {{{KEY_RIGHT}, {KEY_DOWN}, {KEY_DOWN}}, 1, 2},
      {{{KEY_RIGHT, KEY_DOWN}}, 1, 0},  // Right is tested first
      {{{KEY_LEFT, KEY_UP}}, 1, 0},
      {{{KEY_ESCAPE}}, 0, 0},
  };
  for (const Case& c : cases) {
    // One title serves all cases, so its position is put back by hand, including the derived item
    // number.
    title()->column = title()->row = title()->selected = 0;
    for (const std::vector<int>& keys : c.presses) press(keys);
    ASSERT_TRUE(slotLive(SLOT_TITLE_SCREEN));
    EXPECT_EQ(title()->column, c.column) << c.presses.size();
    EXPECT_EQ(title()->row, c.row) << c.presses.size();
    EXPECT_EQ(title()->selected, c.column + 2 * c.row);
  }
}

TEST_F(Title, TheHighlightFollowsTheSelectedItem) {
  press({KEY_UP});  // item 4 at cell (138, 212)
  h.graphics.clearLog();
  h.step(1);
  const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
  // Four images up to and including the panel, then the six items and the highlight. Items 0 to 3
  // take indices 4 to 7, so the highlight is at 8 and item 4 at 9. It has to come before its item,
  // or it would cover the text.
  ASSERT_EQ(images.size(), 4u + 6u + 1u);
  EXPECT_EQ(images[0].screen, (Rect4{0, 0, 640, 480}));
  EXPECT_EQ(images[3].screen, (Rect4{136, 150, 504, 242}));  // the panel, centred
  EXPECT_EQ(images[8].texel, (Rect4{370, 709, 551, 737}));   // the highlight, before item 4
  EXPECT_EQ(images[8].screen.l, 138);
  EXPECT_EQ(images[8].screen.t, 212);
  // Item 4's image, 52 wide, centred in its 184-pixel cell.
  EXPECT_EQ(images[9].screen, (Rect4{204, 212, 256, 238}));
}

TEST_F(Title, ConfirmRunsTheActionOfTheSelectedItemOnce) {
  // Stands in for the real action, which makes the call countable and opens no further task.
  g_titleActions[TITLE_NEW_GAME] = answerYes;
  g_titleActions[TITLE_OPTIONS] = nullptr;
  // One Down from item 0 leads to item 2, the entry just set to null.
  press({KEY_DOWN});
  press({KEY_Z});  // options are not built: nothing happens
  EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
  press({KEY_UP});
  // Both confirm keys in one frame must still run the action a single time.
  press({KEY_Z, KEY_RETURN});
  EXPECT_EQ(s_answers[1], 1);
  // The title has ended and the counting action opened nothing, so no task is left.
  EXPECT_EQ(liveSlotCount(), 0);
}

TEST_F(Title, TheYesNoBoxWrapsIgnoresEscapeAndRunsTheAnswerUnderItsCursor) {
  struct Case {
    std::vector<std::vector<int>> presses;
    int32_t cursor;
  };
  // With two answers each arrow key switches to the other one, so two presses return to the start.
  // Escape neither moves the cursor nor closes the box.
  const Case cases[] = {
      {{}, 0},  // confirmed at once: answer 0
      {{{KEY_DOWN}}, 1},
      {{{KEY_DOWN}, {KEY_DOWN}}, 0},
      {{{KEY_UP}}, 1},
      {{{KEY_RIGHT}}, 1},
      {{{KEY_LEFT}, {KEY_LEFT}}, 0},
      {{{KEY_ESCAPE}}, 0},
  };
  for (const Case& c : cases) {
    killAllTasks();
    s_answers[0] = s_answers[1] = 0;
    ASSERT_EQ(openConfirmBox(answerNo, answerYes, 370, 687, 492, 707), 1);
    // While a box is open a second one is refused, and the first keeps its question and actions.
    EXPECT_EQ(openConfirmBox(answerNo, answerYes, 0, 0, 1, 1), 0);
    h.step(1);
    for (const std::vector<int>& keys : c.presses) press(keys);
    ASSERT_TRUE(slotLive(SLOT_YES_NO_BOX));
    EXPECT_EQ(box()->cursor, c.cursor);
    h.graphics.clearLog();
    h.step(1);
    // The cursor arrow, drawn last, beside the answer under the cursor.
    const ScreenImage arrow = screenImages(h.graphics, UI_SHEET_SIZE).back();
    EXPECT_EQ(arrow.screen.l, 255 + 12);
    EXPECT_EQ(arrow.screen.t, c.cursor == 1 ? 260 : 230);
    // Two confirm keys at once give one answer: the chosen counter reads 1 and the other stays 0.
    press({KEY_RETURN, KEY_Z});
    EXPECT_FALSE(slotLive(SLOT_YES_NO_BOX));
    EXPECT_EQ(s_answers[c.cursor], 1);
    EXPECT_EQ(s_answers[1 - c.cursor], 0);
  }
}

TEST_F(Title, NewGameRefusedGoesBackToTheTitle) {
  press({KEY_Z});
  ASSERT_TRUE(slotLive(SLOT_YES_NO_BOX));
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  // The left edge of the question's source rectangle tells which question is shown: 370 for a new
  // game, 767 for quitting.
  EXPECT_EQ(box()->question[0], 370);
  press({KEY_Z});
  EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_EQ(liveSlotCount(), 1);
}

TEST_F(Title, QuitAcceptedEndsTheGame) {
  press({KEY_RIGHT});
  press({KEY_Z});
  ASSERT_TRUE(slotLive(SLOT_YES_NO_BOX));
  EXPECT_EQ(box()->question[0], 767);
  press({KEY_DOWN});
  // Schedules Z for the coming frame and then lets three frames run, so the answer can take effect
  // and end the game.
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_Z});
  h.step(3);
  EXPECT_TRUE(h.quit());
}

TEST_F(Title, ANewGameResetsWhatThePreviousGameLeft) {
  // The plain title fixture has no map pack, and a new game needs map 0 to start.
  writeMaps();
  g_gold = 123;
  g_eventFlags[0] = g_eventFlags[99] = 1;
  g_monsterRoster[3].inUse = 1;
  g_inventory[10] = InventorySlot{7, 3};
  // Empties the first slot, so the starting stack of four must be put in again and cannot be a
  // leftover.
  g_inventory[0] = InventorySlot{ITEM_NONE, 0};
  g_saveAllowed = 0;
  g_currentMap = 9;
  g_partyTable[2].level = 5;
  press({KEY_Z});
  press({KEY_DOWN});
  press({KEY_Z});
  EXPECT_EQ(g_gold, START_GOLD);
  for (uint32_t f : g_eventFlags) EXPECT_EQ(f, 0u);
  EXPECT_EQ(countRosterMonsters(), 0);
  EXPECT_EQ(g_inventory[0].itemId, 0u);
  EXPECT_EQ(g_inventory[0].count, 4);
  EXPECT_EQ(g_inventory[10].itemId, ITEM_NONE);
  EXPECT_EQ(g_partyTable[2].level, 0);
  EXPECT_EQ(g_saveAllowed, 1);
  EXPECT_EQ(g_currentMap, 0);
  EXPECT_EQ(g_mapWidth, frontendtest::widthOfMap(0));
  // The countdown is taken from map 0, not carried over from the previous game.
  EXPECT_EQ(g_encounterCountdown, frontendtest::intervalOfMap(0));
  EXPECT_TRUE(musicPlaying(MUSIC_FIELD));
  EXPECT_FALSE(musicPlaying(MUSIC_OPENING));
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_TRUE(h.window.messages.empty());
}

TEST_F(Title, ANewGameWithoutItsMapShowsTheLoadersMessageAndReturnsToTheTitle) {
  testing::internal::CaptureStderr();
  startNewGame();  // no map pack was written
  // The capture ends before the first ASSERT, which may leave the test early and would otherwise
  // keep stderr captured.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(h.window.messages.size(), 1u);
  EXPECT_EQ(h.window.messages[0].text, MAP_LOAD_FAIL_TEXT);
  EXPECT_EQ(h.window.messages[0].caption, "error");
  // stderr names the file as it was tried, the reason, and the box's text.
  EXPECT_NE(err.find(h.dir() + "/mappack.dat: No such file or directory"), std::string::npos)
      << err;
  EXPECT_NE(err.find(std::string("error: ") + MAP_LOAD_FAIL_TEXT), std::string::npos) << err;
  // The start gives up after its message: the title is the one live task again and its music
  // plays, not the field's.
  EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_EQ(liveSlotCount(), 1);
  EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
  EXPECT_FALSE(musicPlaying(MUSIC_FIELD));
}

TEST_F(Title, ThePictureScreenClosesOnEscapeZOrReturnBackToTheTitle) {
  for (int key : {KEY_ESCAPE, KEY_Z, KEY_RETURN}) {
    killAllTasks();
    ASSERT_EQ(startTitleScreen(), 1);
    h.step(1);
    // Up from the first item wraps to row 2, which selects item 4, the picture.
    press({KEY_UP});
    press({KEY_RETURN});
    ASSERT_TRUE(slotLive(SLOT_PICTURE_SCREEN));
    EXPECT_EQ(liveSlotCount(), 1);
    h.graphics.clearLog();
    h.step(1);
    const std::vector<ScreenImage> images = screenImages(h.graphics, FONT_SHEET_SIZE);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].texture, g_fontTexture);
    EXPECT_EQ(images[0].screen, (Rect4{0, 0, 640, 480}));
    // The picture is a 640 by 480 part of the font sheet (1023 - 543 = 480), drawn without
    // scaling.
    EXPECT_EQ(images[0].texel, (Rect4{0, 543, 640, 1023}));
    // An arrow key must not close the picture, so the closing is due to the key under test.
    press({KEY_DOWN});
    EXPECT_TRUE(slotLive(SLOT_PICTURE_SCREEN));
    press({key});
    EXPECT_FALSE(slotLive(SLOT_PICTURE_SCREEN));
    EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN)) << key;
    EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
  }
}

}  // namespace
