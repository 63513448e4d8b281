/*
 * Exercises the helpers that the camp menus share: moving a list cursor, timing a message, ending
 * a menu task, copying member records in and out, and drawing the member panels. The cursor,
 * message and task tests call the helpers directly on local or global values. The copy and panel
 * tests run on the field fixture, because they need the task pool, the party and roster tables, or
 * a graphics log to read back. Keys, party, roster and sound requests are globals, so tests set or
 * clear what they rely on before they check it.
 */
#include "menu/camp_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/keyboard.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_test_util.h"
#include "render/digits.h"
#include "render/resources.h"
#include "render/ui_test_util.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

TEST(ListCursor, StopsAtTheEndsAndScrollsThroughFourRows) {
  struct Case {
    int32_t count, scroll, cursor;
    bool down;
    int32_t wantScroll, wantCursor;
  };
  // The selected entry is scroll + cursor. With six entries, Down at scroll 0, cursor 3 can only
  // scroll, giving 1 and 3, which is entry 4; at scroll 2, cursor 3 it is already on entry 5, the
  // last, and nothing moves. A list of none or of fewer than four never scrolls.
  const Case cases[] = {
      {3, 0, 2, true, 0, 2},  {3, 0, 1, false, 0, 0}, {3, 0, 0, false, 0, 0},
      {0, 0, 0, true, 0, 0},  {0, 0, 0, false, 0, 0}, {4, 0, 3, true, 0, 3},
      {6, 0, 1, true, 0, 2},  {6, 0, 3, true, 1, 3},  {6, 2, 3, true, 2, 3},
      {6, 2, 0, false, 1, 0}, {6, 0, 0, false, 0, 0}, {6, 2, 2, false, 2, 1},
  };
  for (const Case& c : cases) {
    int32_t scroll = c.scroll, cursor = c.cursor;
    if (c.down)
      moveListCursorDown(&scroll, &cursor, MENU_VISIBLE_ROWS, c.count);
    else
      moveListCursorUp(&scroll, &cursor, MENU_VISIBLE_ROWS, c.count);
    EXPECT_EQ(scroll, c.wantScroll) << c.count << " " << c.scroll << " " << c.cursor << " " << c.down;
    EXPECT_EQ(cursor, c.wantCursor) << c.count << " " << c.scroll << " " << c.cursor << " " << c.down;
  }
}

// Clears both samples of each key and then sets only the current one for the given keys, so they
// read as going down now and not as held from before.
void pressOnly(std::vector<int> keys) {
  for (KeyState& k : g_keys) k.now = k.before = 0;
  for (int k : keys) g_keys[k].now = 0x80;
}

TEST(MenuMessages, ATimedMessageEndsAfterFiftyFramesOrOnAConfirmKey) {
  pressOnly({});
  int32_t timer = MENU_MESSAGE_FRAMES;
  int frames = 0;
  while (!tickMenuMessage(&timer) && frames < 100) ++frames;
  // The loop counts only the ticks that answered 0, so 49 of those and the tick that ended it make
  // 50. The cap of 100 keeps a timer that never runs out from hanging the test.
  EXPECT_EQ(frames + 1, 50);
  for (int key : {KEY_RETURN, KEY_Z}) {
    timer = MENU_MESSAGE_FRAMES;
    pressOnly({});
    // One tick without a key must answer 0 first; the 1 that follows then comes from the key and
    // not from the timer.
    EXPECT_EQ(tickMenuMessage(&timer), 0);
    pressOnly({key});
    EXPECT_EQ(tickMenuMessage(&timer), 1);
    EXPECT_EQ(menuMessageKeyPressed(), 1);
  }
  pressOnly({KEY_ESCAPE});
  EXPECT_EQ(menuMessageKeyPressed(), 0);
  pressOnly({});
}

// A menu of the smallest shape: the closing work sees its slot already free.
struct TinyMenu {
  // The state function clears this to end the menu, and the same updateMenuTask call then frees
  // the slot and runs the closing work.
  uint32_t open;
  MenuStateFn<TinyMenu> state;
};
// Set to 1 when the closing work runs. It starts at 99, which neither check expects.
uint32_t g_inUseAtClose = 99;

TEST(MenuTask, TheUpdateFreesTheSlotBeforeTheClosingWork) {
  TaskSlot slot{};
  slot.inUse = 1;
  TinyMenu* w = taskWork<TinyMenu>(&slot);
  w->open = 1;
  w->state = [](TinyMenu* m) { m->open = 0; };
  updateMenuTask<TinyMenu>(&slot, [](TinyMenu*) { g_inUseAtClose = 1; });
  EXPECT_EQ(slot.inUse, 0u);
  EXPECT_EQ(g_inUseAtClose, 1u);
  // Still open: nothing freed, no closing work.
  slot.inUse = 1;
  w->open = 1;
  w->state = [](TinyMenu*) {};
  // The first half left this at 1, so it goes back to 0 to show that an open menu runs no closing
  // work.
  g_inUseAtClose = 0;
  updateMenuTask<TinyMenu>(&slot, [](TinyMenu*) { g_inUseAtClose = 1; });
  EXPECT_EQ(slot.inUse, 1u);
  EXPECT_EQ(g_inUseAtClose, 0u);
}

class MemberCopies : public fieldtest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    clearParty();
    resetMonsterRoster();
    slot = openMenuTask(SLOT_ITEM_MENU, GROUP_ITEM_MENU, nullptr, nullptr);
    ASSERT_NE(slot, nullptr);
    // Stale bytes that opening must clear.
    std::memset(copies, 0x5A, sizeof copies);
  }
  // The party and the roster outlive the fixture, so they are emptied for the tests that follow.
  void TearDown() override {
    clearParty();
    g_partyCount = 0;
    resetMonsterRoster();
  }
  TaskSlot* slot = nullptr;
  CharacterRecord copies[MENU_MEMBER_MAX];
  uint32_t source = 9;
  // Starts at a count no test expects, so a passing check shows that loadMenuMembers wrote it.
  int32_t count = -1;
};

TEST_F(MemberCopies, PartyCopiesAreTakenInOrderAndWrittenBack) {
  g_partyCount = 3;
  // Entries past the party count get an id too. The table holds 13 at index 3, so a zero copies[3]
  // proves that the load stops at g_partyCount.
  for (int i = 0; i < PARTY_MAX; ++i) g_partyTable[i].id = 10u + static_cast<uint32_t>(i);
  ASSERT_EQ(loadMenuMembers(slot, 0, &source, copies, &count), 1);
  EXPECT_EQ(source, MENU_SOURCE_PARTY);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&copies[i], &g_partyTable[i], 240), 0);
  const CharacterRecord zero{};
  EXPECT_EQ(std::memcmp(&copies[3], &zero, 240), 0);
  // The copies beyond the party are changed as well; writing back must still leave g_partyTable[3]
  // alone.
  for (CharacterRecord& c : copies) c.hp = 77;
  writeBackMembers(copies, MENU_SOURCE_PARTY);
  EXPECT_EQ(g_partyTable[2].hp, 77);
  EXPECT_EQ(g_partyTable[3].hp, 0);  // beyond the party
  EXPECT_TRUE(slot->inUse);
}

TEST_F(MemberCopies, RosterCopiesFollowTheInUseEntriesAndGoBackToThem) {
  // The gaps matter: entries 0, 3 and 7 must be packed into copies 0, 1 and 2.
  for (int e : {0, 3, 7}) {
    g_monsterRoster[e].inUse = 1;
    g_monsterRoster[e].record.id = 100u + static_cast<uint32_t>(e);
  }
  g_rosterCount = 0;  // stale: opening recounts
  // Zero asks for the party; 5 shows that a non-zero value other than 1 also asks for the roster.
  ASSERT_EQ(loadMenuMembers(slot, 5, &source, copies, &count), 1);
  EXPECT_EQ(source, MENU_SOURCE_ROSTER);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(g_rosterCount, 3);
  EXPECT_EQ(copies[0].id, 100u);
  EXPECT_EQ(copies[1].id, 103u);
  EXPECT_EQ(copies[2].id, 107u);
  EXPECT_EQ(copies[2].rosterIndex, 7u);
  // Different values show where each copy lands: copy 1 with 21 must go to entry 3, not to entry
  // 1.
  for (int j = 0; j < 3; ++j) copies[j].hp = 20 + j;
  writeBackMembers(copies, MENU_SOURCE_ROSTER);
  EXPECT_EQ(g_monsterRoster[0].record.hp, 20);
  EXPECT_EQ(g_monsterRoster[3].record.hp, 21);
  EXPECT_EQ(g_monsterRoster[7].record.hp, 22);
  EXPECT_EQ(g_monsterRoster[5].record.hp, 0);
  // With no count in force nothing is read from the copies.
  g_rosterCount = 0;
  copies[0].hp = 1;
  writeBackRoster(copies);
  EXPECT_EQ(g_monsterRoster[0].record.hp, 20);
}

TEST_F(MemberCopies, AnEmptyListRefusesAndFreesTheSlot) {
  for (uint32_t arg : {0u, 1u}) {
    slot = openMenuTask(SLOT_ITEM_MENU, GROUP_ITEM_MENU, nullptr, nullptr);
    // SetUp already opened this slot and the load frees it, so the second pass needs it opened
    // again. A null answer falls back to the slot's fixed pool entry.
    if (!slot) slot = &g_taskPool[SLOT_ITEM_MENU];
    // Without this the second pass would also see the first pass's failure sound.
    clearSoundRequests();
    EXPECT_EQ(loadMenuMembers(slot, arg, &source, copies, &count), 0) << arg;
    EXPECT_EQ(count, 0) << arg;
    EXPECT_EQ(g_soundRequests[SOUND_FAIL].requested, 1u) << arg;
    EXPECT_FALSE(g_taskPool[SLOT_ITEM_MENU].inUse) << arg;
  }
}

// The member panels as drawn: what lies at each top-left corner.
class MemberPanels : public fieldtest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    for (int k = 0; k < 6; ++k) {
      CharacterRecord& r = records[k];
      r = CharacterRecord{};
      // Each record gets its own name image, left edge 10 * k, so record 3 is known by 30 to 35.
      // The numbers below are the same in all six records, which leaves the name as the only sign
      // of which record a row shows.
      r.nameLabelRect = {10.0f * static_cast<float>(k), 2000, 10.0f * static_cast<float>(k) + 5, 2010};
      r.hp = 2;
      r.hpMax = 9;
      r.mp = 3;
      r.mpMax = 8;
      r.level = 7;
    }
  }
  std::vector<Rect4> drawnAt(float x, float y) const {
    std::vector<Rect4> out;
    for (const ScreenImage& i : screenImages(h.graphics, 2048))
      if (i.texture == g_uiAtlas && i.screen.l == x && i.screen.t == y) out.push_back(i.texel);
    return out;
  }
  // Several images can share one corner: in the paged panel a label and the first counter digit
  // both lie at (20, 300). One match among them is enough.
  bool has(float x, float y, Rect4 texel) const {
    for (const Rect4& r : drawnAt(x, y))
      if (r == texel) return true;
    return false;
  }
  static Rect4 digit(int d) {
    const DigitRectTable table = standardDigitTable();
    const float* r = table.rects[d];
    return {r[0], r[1], r[2], r[3]};
  }
  // Must stay equal to the nameLabelRect that SetUp gives record k.
  static Rect4 name(int k) { return {10.0f * static_cast<float>(k), 2000, 10.0f * static_cast<float>(k) + 5, 2010}; }
  // Every part of a member's row at row top ry.
  void expectRow(int k, float ry) const {
    EXPECT_TRUE(has(20, ry, name(k))) << k;
    EXPECT_TRUE(has(172, ry, digit(2))) << k;
    EXPECT_TRUE(has(212, ry + 1, {873, 227, 884, 247})) << k;
    EXPECT_TRUE(has(228, ry, digit(9))) << k;
    EXPECT_TRUE(has(292, ry, digit(3))) << k;
    EXPECT_TRUE(has(332, ry + 1, {873, 227, 884, 247})) << k;
    EXPECT_TRUE(has(348, ry, digit(8))) << k;
    EXPECT_TRUE(has(412, ry, digit(7))) << k;
    // The records have status 0, so the row shows the normal icon, two pixels above the row top.
    EXPECT_TRUE(has(472, ry - 2, {1040, 398, 1080, 418})) << k;
  }
  CharacterRecord records[6];
};

TEST_F(MemberPanels, APagedPanelShowsItsCounterLabelsAndFourRows) {
  drawMemberPanel(0, 300, records, 6, 1, 2);
  EXPECT_TRUE(has(0, 300, {0, 1352, 640, 1472}));
  EXPECT_TRUE(has(20, 300, {819, 891, 861, 908}));
  EXPECT_TRUE(has(35, 298, {872, 227, 884, 247}));
  EXPECT_TRUE(has(20, 300, digit(4)));  // scroll 1 + cursor 2 + 1
  EXPECT_TRUE(has(45, 300, digit(6)));
  EXPECT_TRUE(has(172, 300, {356, 1477, 376, 1494}));
  EXPECT_TRUE(has(292, 300, {378, 1477, 398, 1494}));
  EXPECT_TRUE(has(412, 300, {400, 1477, 421, 1494}));
  // With scroll 1 the rows show records 1 to 4, at 320, 345, 370 and 395.
  for (int i = 0; i < 4; ++i) expectRow(1 + i, 320.0f + 25.0f * static_cast<float>(i));
  EXPECT_FALSE(has(20, 420, name(5)));
  // A fifth row would start at 320 + 4 * 25 = 420.
  EXPECT_TRUE(drawnAt(20, 420).empty());
}

TEST_F(MemberPanels, AListShowsEveryGivenRecordWithoutACounter) {
  drawMemberList(0, 10, records, 3);
  EXPECT_TRUE(has(0, 10, {0, 1352, 640, 1472}));
  EXPECT_TRUE(drawnAt(20, 10).empty());
  EXPECT_TRUE(has(172, 10, {356, 1477, 376, 1494}));
  for (int i = 0; i < 3; ++i) expectRow(i, 30.0f + 25.0f * static_cast<float>(i));
  // Three rows lie at 30, 55 and 80, so a fourth would start at 105.
  EXPECT_TRUE(drawnAt(20, 105).empty());
}

TEST_F(MemberPanels, StatusIconsFollowTheBits) {
  struct Case {
    uint32_t status;
    std::vector<std::pair<float, Rect4>> want;  // x of each image in order
  };
  const Rect4 normal{1040, 398, 1080, 418}, poison{1081, 398, 1100, 418},
      paralysis{1102, 398, 1143, 418};
  // Bit 0 draws poison and bit 1 paralysis, in that order. The normal icon is for status 0 alone:
  // 4 has neither bit and still draws nothing.
  const Case cases[] = {
      {0, {{100, normal}}},
      {1, {{100, poison}}},
      {2, {{100, paralysis}}},
      {3, {{100, poison}, {127, paralysis}}},  // 19 wide, then 8 apart
      {4, {}},
  };
  for (const Case& c : cases) {
    // The log keeps earlier draws, which would spoil the image count of the next case.
    h.graphics.clearLog();
    drawMemberStatusIcons(100, 50, c.status);
    const std::vector<ScreenImage> got = screenImages(h.graphics, 2048);
    ASSERT_EQ(got.size(), c.want.size()) << c.status;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].screen.l, c.want[i].first) << c.status;
      EXPECT_EQ(got[i].screen.t, 50.0f) << c.status;
      EXPECT_EQ(got[i].texel, c.want[i].second) << c.status;
    }
  }
}

}  // namespace
