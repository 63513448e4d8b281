/*
 * Drives the status screen through simulated key presses and checks the numbers and images it
 * draws at fixed screen positions. Most tests first alter the global party or monster tables, then
 * call open(), which runs the frames needed before the screen takes keys, and afterwards read both
 * the drawn output and the screen's work record. That record holds its own copies of the members,
 * so an edit there stays apart from the tables. The sums behind stats and experience are also
 * checked by direct calls, with no screen open.
 */
#include "menu/status_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/task_slots.h"
#include "menu/command_menu.h"
#include "menu_test_util.h"

namespace {

// Left, top, right and bottom of the image pieces that drawnAt() is to find; CLASS_1 is 40 wide
// and 20 high.
constexpr float CLASS_1[4] = {1475, 138, 1515, 158};
constexpr float CLASS_2[4] = {1600, 138, 1680, 158};
constexpr float MONSTER_CLASS[4] = {1369, 390, 1410, 410};
constexpr float NORMAL_ICON[4] = {1040, 398, 1080, 418};
constexpr float POISON_ICON[4] = {1081, 398, 1100, 418};
constexpr float PARALYSIS_ICON[4] = {1102, 398, 1143, 418};

// Party: かぼ子 (class 1, rapier 4, protector 4) and オーリン (class 2,
// staff 4, robe 6).
class StatusMenuTest : public menutest::CampMenuTest {
 protected:
  void SetUp() override {
    CampMenuTest::SetUp();
    setParty({1, 0});
    addFieldProbe();
  }
  // A screen left from an earlier call is killed first, which lets a test call this in a loop. The
  // state is expected to be browseStatusList only after two frames, so keys sent sooner would not
  // test browsing.
  StatusMenuWork* open(uint32_t source = MENU_SOURCE_PARTY) {
    if (statusMenuWork()) killTaskGroup(GROUP_STATUS_SCREEN);
    EXPECT_EQ(openStatusMenu(source), 1);
    frame();
    frame();
    StatusMenuWork* w = statusMenuWork();
    EXPECT_EQ(w->state, &browseStatusList);
    return w;
  }
  // The nine stats as the panel at y 310 shows them.
  std::vector<int32_t> shownStats() const {
    // Indices 0 to 4 are the left column and 5 to 8 the right, 25 pixels a row: index 4 is read at
    // (170, 431), index 7 at (550, 381).
    std::vector<int32_t> out;
    for (int i = 0; i < 9; ++i) {
      const bool left = i < 5;
      const float row = static_cast<float>(left ? i : i - 5);
      out.push_back(numberAt(left ? 170 : 550, 331 + 25 * row));
    }
    return out;
  }
};

TEST_F(StatusMenuTest, StatsAreWholeNumbersAndAttackAndDefenceAddTheEquipment) {
  struct Case {
    const char* name;
    float attack, defence, spellAttack;
    uint32_t weapon, armour;
    int32_t want[3];
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Fractions are cut toward zero, and only attack and defence gain an item's power: 60.5 with a
  // robe of 6 gives 66. An id with no item behind it adds nothing. 3.0e9 does not fit an int32_t,
  // so it stops at 2147483520, the largest float below 2^31, and weapon 12 adds 20. Not-a-number
  // counts as 0.
  const Case cases[] = {
      {"attack 70 and a weapon of 4", 70.0f, 60.0f, 80.0f, 10, 20, {74, 64, 80}},
      {"fractions dropped", 70.9f, 60.5f, 7.9f, 13, 23, {74, 66, 7}},
      {"nothing worn", 70.0f, 60.0f, 80.0f, ITEM_NONE, ITEM_NONE, {70, 60, 80}},
      {"ids past the table", 70.0f, 60.0f, 80.0f, 500, 34, {70, 60, 80}},
      {"toward zero", -2.5f, 0.9f, -0.9f, ITEM_NONE, ITEM_NONE, {-2, 0, 0}},
      {"out of range", 3.0e9f, nan, -3.0e9f, 12, ITEM_NONE, {2147483540, 0, -2147483520}},
  };
  for (const Case& c : cases) {
    // A copy, so no case disturbs the table or the next case.
    CharacterRecord m = g_characterTable[1];
    m.attack = c.attack;
    m.defence = c.defence;
    m.spellAttack = c.spellAttack;
    m.weaponId = c.weapon;
    m.armourId = c.armour;
    int32_t values[STAT_VALUE_COUNT];
    memberStatValues(m, values);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.want[i]) << c.name << " " << i;
  }
  struct Exp {
    int32_t experience, want;
  };
  for (const Exp& e : {Exp{0, 1000}, Exp{999, 1}, Exp{500, 500}}) {
    CharacterRecord m{};
    m.experience = e.experience;
    EXPECT_EQ(experienceToNextLevel(m), e.want) << e.experience;
  }
}

TEST_F(StatusMenuTest, TheDetailsAndStatsPanelsShowTheMemberUnderTheCursor) {
  // Values whose display differs from what is stored: 999 experience shows as 1 still to go, and
  // 7.9 shows as 7 in the eighth stat.
  g_partyTable[1].experience = 999;
  g_partyTable[1].status = STATUS_POISON | STATUS_PARALYSIS;
  g_partyTable[1].spellHitValue = 7.9f;
  StatusMenuWork* w = open();
  const CharacterRecord& first = g_partyTable[0];
  EXPECT_TRUE(drawnAt(8, 20, MENU_CURSOR_RECT));
  EXPECT_EQ(numberAt(450, 132), 20);
  EXPECT_TRUE(drawnAt(270, 160, CLASS_1));
  EXPECT_TRUE(drawnAt(450, 190, g_itemTable[10].nameRect));
  EXPECT_TRUE(drawnAt(450, 220, g_itemTable[20].nameRect));
  EXPECT_TRUE(drawnAt(450, 250, NORMAL_ICON));
  EXPECT_EQ(numberAt(450, 282), 1000);
  EXPECT_TRUE(drawnAt(4, 120, first.portraitRect));
  EXPECT_EQ(shownStats(), (std::vector<int32_t>{104, 84, 30, 40, 8, 2, 2, 8, 0}));

  frame({KEY_DOWN});
  EXPECT_TRUE(requested(SOUND_PUYO));
  // The sound is checked in the frame of the key press; one more frame runs before the new
  // member's panels are read.
  frame();
  EXPECT_EQ(w->cursor, 1);
  EXPECT_TRUE(drawnAt(8, 45, MENU_CURSOR_RECT));
  EXPECT_TRUE(drawnAt(270, 160, CLASS_2));
  EXPECT_TRUE(drawnAt(450, 190, g_itemTable[13].nameRect));
  EXPECT_TRUE(drawnAt(450, 220, g_itemTable[23].nameRect));
  EXPECT_TRUE(drawnAt(450, 250, POISON_ICON));
  EXPECT_TRUE(drawnAt(477, 250, PARALYSIS_ICON));
  EXPECT_EQ(numberAt(450, 282), 1);
  EXPECT_EQ(shownStats(), (std::vector<int32_t>{74, 66, 80, 60, 8, 2, 2, 7, 0}));
  // With two members no key wraps.
  press({KEY_RIGHT});
  EXPECT_EQ(w->cursor, 1);
  pressEach({KEY_UP, KEY_LEFT});
  EXPECT_EQ(w->cursor, 0);
  EXPECT_EQ(w->scroll, 0);
}

TEST_F(StatusMenuTest, NothingWornAndAClassOutsideTheTableShowEmptyFields) {
  // ITEM_NONE, item id 9000 and classes 9 and 0 must each leave their field undrawn, so both ends
  // of the class range are covered.
  g_partyTable[0].weaponId = ITEM_NONE;
  g_partyTable[0].armourId = 9000;
  g_partyTable[0].classId = 9;
  g_partyTable[1].classId = 0;
  open();
  for (const ScreenImage& i : images()) {
    EXPECT_FALSE(i.screen.l == 270 && i.screen.t == 160) << "class image";
    EXPECT_FALSE(i.screen.l == 450 && (i.screen.t == 190 || i.screen.t == 220)) << i.screen.t;
  }
  // The bare attack and defence, without the 4 that each piece of equipment adds in the test
  // above.
  EXPECT_EQ(shownStats()[0], 100);
  EXPECT_EQ(shownStats()[1], 80);
  press({KEY_DOWN});
  for (const ScreenImage& i : images()) EXPECT_FALSE(i.screen.l == 270 && i.screen.t == 160);
}

TEST_F(StatusMenuTest, EachCloseKeyReturnsToTheParentWithoutWritingBack) {
  for (int key : {KEY_ESCAPE, KEY_Z, KEY_RETURN}) {
    StatusMenuWork* w = open();
    // Changes only the screen's copy; the table must still hold 200 after closing.
    w->members[0].hp = 1;
    frame({key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << key;
    EXPECT_EQ(statusMenuWork(), nullptr) << key;
    EXPECT_NE(commandMenuWork(), nullptr) << key;
    EXPECT_EQ(g_partyTable[0].hp, 200) << key;
    EXPECT_FALSE(fieldRuns());
    // Closing opened the command menu. It is removed so that the next key's check cannot be met by
    // the menu this one opened.
    killTaskGroup(GROUP_COMMAND_MENU);
  }
}

TEST_F(StatusMenuTest, CapturedMonstersShareTheMonsterClassImageAndReturnToTheMonsterMenu) {
  capture(0, 0);   // class 5
  capture(4, 4);   // class 6
  capture(9, 10);  // class 8
  g_monsterRoster[4].record.experience = 30;
  StatusMenuWork* w = open(MENU_SOURCE_ROSTER);
  // The captures are not next to each other, yet they fill members 0 to 2 without gaps.
  EXPECT_EQ(w->memberCount, 3);
  for (int i = 0; i < 3; ++i) {
    const CharacterRecord& m = w->members[i];
    EXPECT_TRUE(drawnAt(270, 160, MONSTER_CLASS)) << i;
    EXPECT_EQ(numberAt(450, 132), m.level) << i;
    EXPECT_TRUE(drawnAt(450, 190, g_itemTable[m.weaponId].nameRect)) << i;
    EXPECT_TRUE(drawnAt(450, 220, g_itemTable[m.armourId].nameRect)) << i;
    EXPECT_TRUE(drawnAt(4, 120, m.portraitRect)) << i;
    EXPECT_EQ(numberAt(450, 282), 1000 - m.experience) << i;
    EXPECT_EQ(shownStats()[0], static_cast<int32_t>(m.attack) + g_itemTable[m.weaponId].power);
    press({KEY_DOWN});
  }
  frame({KEY_ESCAPE});
  EXPECT_EQ(statusMenuWork(), nullptr);
  EXPECT_NE(monsterMenuWork(), nullptr);
}

}  // namespace
