/*
 * Checks the screen that lists the captured monsters, shows the one under the cursor in detail and
 * can release it. Row 0 leads back to the monster menu and row e + 1 stands for roster entry e, so
 * cursor and entry numbers differ by one throughout. Confirming on a held monster moves from
 * browsing to a no/yes question, and either answer returns to browsing. The tests press keys, then
 * compare the work data, the global roster and the images drawn.
 */
#include "menu/roster_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/task_slots.h"
#include "menu/command_menu.h"
#include "menu_test_util.h"

namespace {

constexpr float BACK_IMAGE[4] = {1391, 412, 1450, 431};
constexpr float EMPTY_ENTRY[4] = {514, 543, 663, 563};
constexpr float HEADING[4] = {1535, 507, 1825, 533};
constexpr float SLASH[4] = {873, 227, 884, 247};
constexpr float PORTRAIT_FRAME[4] = {804, 1216, 1034, 1456};
constexpr float INFO_PANEL[4] = {804, 1114, 1034, 1214};
constexpr float LEVEL_LABEL[4] = {156, 1187, 177, 1204};
constexpr float HP_LABEL[4] = {112, 1187, 132, 1204};
constexpr float MP_LABEL[4] = {134, 1187, 154, 1204};
constexpr float RELEASE_TITLE[4] = {1012, 610, 1185, 630};

// Top of a list row: the back row is at 124 and the last entry, on row 10, at 124 + 260 = 384.
float rowY(int32_t row) { return 124 + 26.0f * static_cast<float>(row); }

// Monsters in entries 0, 4 and 9, with the roster screen open.
class RosterScreenTest : public menutest::CampMenuTest {
 protected:
  // The hp is changed after capture(), which overwrites the whole record. At 77 it differs from
  // the maximum of 150, so the details test can tell the two numbers apart.
  void SetUp() override {
    CampMenuTest::SetUp();
    addFieldProbe();
    capture(0, 3);
    capture(4, 7);
    capture(9, 11);
    g_monsterRoster[4].record.hp = 77;
  }
  // A frame draws before it updates, so the second frame is the one whose log shows the screen
  // after its first update.
  RosterScreenWork* open() {
    EXPECT_EQ(openRosterScreen(), 1);
    frame();
    frame();
    RosterScreenWork* w = rosterScreenWork();
    EXPECT_EQ(w->state, &browseRoster);
    return w;
  }
};

TEST_F(RosterScreenTest, TheListShowsBackTenEntriesAndTheCount) {
  RosterScreenWork* w = open();
  EXPECT_EQ(g_taskPool[SLOT_ROSTER_SCREEN].group, GROUP_ROSTER_SCREEN);
  EXPECT_EQ(w->rows[0], ROSTER_BACK_ROW);
  EXPECT_EQ(w->rows[10], 9);
  EXPECT_TRUE(drawnAt(20, rowY(0), BACK_IMAGE));
  for (int32_t e = 0; e < ROSTER_MAX; ++e) {
    if (g_monsterRoster[e].inUse)
      EXPECT_TRUE(drawnAt(20, rowY(e + 1), g_monsterRoster[e].record.nameLabelRect)) << e;
    else
      EXPECT_TRUE(drawnAt(20, rowY(e + 1), EMPTY_ENTRY)) << e;
  }
  EXPECT_TRUE(drawnAt(2, rowY(0) + 1, MENU_CURSOR_RECT));
  EXPECT_TRUE(drawnAt(0, 93, HEADING));
  // The count reads 3 / 10: monsters held, then the size of the roster.
  EXPECT_EQ(numberAt(20, 430), 3);
  EXPECT_TRUE(drawnAt(35, 429, SLASH));
  EXPECT_EQ(numberAt(50, 430), 10);
  EXPECT_FALSE(drawn(PORTRAIT_FRAME));  // no details on the back row
  EXPECT_FALSE(fieldRuns());
}

TEST_F(RosterScreenTest, TheEntryUnderTheCursorShowsItsPortraitAndValues) {
  RosterScreenWork* w = open();
  // Right moves the cursor down just as Down does, so five keys lead from the back row to row 5.
  pressEach({KEY_DOWN, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_DOWN});  // entry 4
  ASSERT_EQ(w->cursor, 5);
  const CharacterRecord& r = g_monsterRoster[4].record;
  EXPECT_TRUE(drawnAt(2, rowY(5) + 1, MENU_CURSOR_RECT));
  EXPECT_TRUE(drawnAt(409, 120, PORTRAIT_FRAME));
  const float pw = r.portraitRect.right - r.portraitRect.left;
  const float ph = r.portraitRect.bottom - r.portraitRect.top;
  // The portrait is centred in its frame, which is 230 wide (1034 - 804) and 240 high (1456 -
  // 1216), with half pixels rounded by roundHalfAway.
  EXPECT_TRUE(drawnAt(409 + roundHalfAway((230 - pw) / 2), 120 + roundHalfAway((240 - ph) / 2),
                      r.portraitRect));
  EXPECT_TRUE(drawnAt(409, 361, INFO_PANEL));
  EXPECT_TRUE(drawnAt(429, 369, r.nameLabelRect));
  EXPECT_TRUE(drawnAt(429, 393, LEVEL_LABEL));
  EXPECT_EQ(numberAt(479, 393), 25);
  EXPECT_TRUE(drawnAt(429, 417, HP_LABEL));
  EXPECT_EQ(numberAt(479, 417), 77);
  EXPECT_TRUE(drawnAt(529, 416, SLASH));
  EXPECT_EQ(numberAt(559, 417), 150);
  EXPECT_TRUE(drawnAt(429, 441, MP_LABEL));
  EXPECT_EQ(numberAt(479, 441), 300);
  EXPECT_EQ(numberAt(559, 441), 300);
  // A free entry shows no details.
  press({KEY_UP});
  EXPECT_FALSE(drawn(PORTRAIT_FRAME));
}

TEST_F(RosterScreenTest, TheCursorWrapsBothWays) {
  RosterScreenWork* w = open();
  struct Step {
    int key;
    int32_t cursor;
  };
  // Eleven rows take part, the back row included, so Up or Left from 0 lands on 10.
  for (const Step& s : {Step{KEY_UP, 10}, Step{KEY_DOWN, 0}, Step{KEY_LEFT, 10},
                        Step{KEY_RIGHT, 0}, Step{KEY_DOWN, 1}}) {
    // Sound requests are read right after the frame that took the key, before another frame runs.
    frame({s.key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << s.key;
    frame();
    EXPECT_EQ(w->cursor, s.cursor) << s.key;
  }
}

TEST_F(RosterScreenTest, AFreeEntryIsRefusedAndAReleaseAsksFirstThenWipesTheEntry) {
  RosterScreenWork* w = open();
  pressEach({KEY_DOWN, KEY_DOWN});  // entry 1, free
  frame({KEY_RETURN});
  EXPECT_TRUE(requested(SOUND_PUYO));
  EXPECT_TRUE(requested(SOUND_FAIL));
  EXPECT_EQ(w->state, &browseRoster);
  EXPECT_EQ(w->cursor, 2);
  frame();

  pressEach({KEY_UP, KEY_RETURN});  // entry 0
  ASSERT_EQ(w->state, &confirmReleaseMonster);
  EXPECT_EQ(w->answer, 0);
  EXPECT_TRUE(drawn(RELEASE_TITLE));
  press({KEY_DOWN});
  EXPECT_EQ(w->answer, 1);
  press({KEY_ESCAPE});  // answers no, whatever the cursor shows
  EXPECT_EQ(w->state, &browseRoster);
  EXPECT_EQ(w->answer, 0);
  EXPECT_EQ(g_monsterRoster[0].inUse, 1u);
  pressEach({KEY_RETURN, KEY_RETURN});  // no
  EXPECT_EQ(g_monsterRoster[0].inUse, 1u);
  // The answer starts at no again. Right and Left leave no net move, and Up from no wraps to yes.
  pressEach({KEY_RETURN, KEY_RIGHT, KEY_LEFT, KEY_UP});
  EXPECT_EQ(w->answer, 1);
  press({KEY_Z});
  EXPECT_EQ(w->state, &browseRoster);
  const RosterEntry zero{};
  // The whole entry must be zero bytes, record included, not just marked free. The monsters in
  // entries 4 and 9 do not move up to fill the gap.
  EXPECT_EQ(std::memcmp(&g_monsterRoster[0], &zero, sizeof zero), 0);
  EXPECT_EQ(g_rosterCount, 2);
  EXPECT_EQ(numberAt(20, 430), 2);
  EXPECT_TRUE(drawnAt(20, rowY(1), EMPTY_ENTRY));
}

TEST_F(RosterScreenTest, ReleasingTheOnlyMonsterKeepsTheScreenOnAnEmptyList) {
  resetMonsterRoster();
  capture(6, 2);
  RosterScreenWork* w = open();
  // Puts the cursor straight on row 7, which is entry 6, in place of seven presses.
  w->cursor = 7;
  pressEach({KEY_RETURN, KEY_DOWN, KEY_RETURN});
  EXPECT_EQ(g_rosterCount, 0);
  ASSERT_NE(rosterScreenWork(), nullptr);
  EXPECT_EQ(w->state, &browseRoster);
  EXPECT_EQ(numberAt(20, 430), 0);
  for (int32_t e = 0; e < ROSTER_MAX; ++e) EXPECT_TRUE(drawnAt(20, rowY(e + 1), EMPTY_ENTRY)) << e;
}

TEST_F(RosterScreenTest, BackAndEscapeReturnToTheMonsterMenu) {
  // The cursor opens on the back row, so Return and Z mean leaving here, the same as Escape.
  for (int key : {KEY_ESCAPE, KEY_RETURN, KEY_Z}) {
    open();
    frame({key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << key;
    EXPECT_EQ(rosterScreenWork(), nullptr) << key;
    ASSERT_NE(monsterMenuWork(), nullptr) << key;
    EXPECT_FALSE(fieldRuns()) << key;
    // Removes the monster menu that leaving opened, so the next round starts without it.
    killTaskGroup(GROUP_MONSTER_MENU);
  }
  // Through the monster menu: it closes once the screen is open.
  ASSERT_EQ(openMonsterMenu(), 1);
  frame();
  pressEach({KEY_DOWN, KEY_DOWN});
  // The third row opens the roster screen. The extra frame in press() gives the monster menu time
  // to close itself.
  press({KEY_RETURN});
  EXPECT_EQ(monsterMenuWork(), nullptr);
  EXPECT_NE(rosterScreenWork(), nullptr);
}

}  // namespace
