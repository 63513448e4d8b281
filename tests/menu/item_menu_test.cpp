/*
 * Drives the item menu with key presses and checks using, equipping, discarding and sorting items,
 * along with what is drawn. The menu works on copies of the members and writes them back when it
 * is left, whereas the inventory changes at once, so the tests read w->members during a menu and
 * the party table or monster roster after it. Party values therefore have to be set before the
 * menu opens. The tests also write the cursor fields directly to reach a cell, then let the next
 * key act on it.
 */
#include "menu/item_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/task_slots.h"
#include "field/encounter_ward.h"
#include "menu/command_menu.h"
#include "menu_test_util.h"
#include "render/message_window.h"

namespace {

// Texel rectangles in the order left, top, right, bottom. They identify an image among those
// drawn, and the width, such as 460 - 196 = 264 for the first, gives its centred x.
constexpr float REFUSAL_FULL[4] = {196, 1117, 460, 1184};
constexpr float REFUSAL_UNFIT[4] = {1773, 160, 2047, 185};
constexpr float SIGN_CANNOT[4] = {1809, 92, 1891, 112};
constexpr float SIGN_HIGHER_WEAPON[4] = {1893, 115, 1969, 135};
constexpr float EMPTY_SLOT[4] = {423, 1476, 575, 1494};
constexpr float USED_SUFFIX[4] = {0, 1183, 110, 1204};
constexpr float SPECIAL_TITLE[4] = {417, 1516, 612, 1536};
constexpr float DISCARD_TITLE[4] = {642, 491, 721, 511};

// Party: かぼ子 (class 1, swords and mail, rapier and protector) and ガウル
// (the same), over the paused field; the item menu open on its commands.
class ItemMenuTest : public menutest::CampMenuTest {
 protected:
  void SetUp() override {
    CampMenuTest::SetUp();
    setParty({1, 3});
    addFieldProbe();
  }
  ItemMenuWork* open(uint32_t source = MENU_SOURCE_PARTY) {
    // A menu left over from an earlier case is killed, not closed, so its member copies are
    // dropped and the new one starts from the party table again.
    if (itemMenuWork()) killTaskGroup(GROUP_ITEM_MENU);
    EXPECT_EQ(openItemMenu(source), 1);
    frame();
    return itemMenuWork();
  }
  // From the commands into the Use grid with the cursor on a slot of page 0.
  ItemMenuWork* useGridAt(int32_t slot, uint32_t source = MENU_SOURCE_PARTY) {
    ItemMenuWork* w = open(source);
    press({KEY_RETURN});
    EXPECT_EQ(w->state, &pickItemToUse);
    // A page has two columns, so slot 3 is column 1, row 1. The page is left at 0, where a newly
    // opened menu starts, which limits the slot to 0 to 19.
    w->column = slot % 2;
    w->row = slot / 2;
    return w;
  }
};

TEST_F(ItemMenuTest, OpensOnItsCommandsAndRefusesAnEmptyRoster) {
  ItemMenuWork* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(g_taskPool[SLOT_ITEM_MENU].group, GROUP_ITEM_MENU);
  EXPECT_EQ(w->state, &chooseItemCommand);
  EXPECT_EQ(w->memberCount, 2);
  EXPECT_EQ(w->pageCount, ITEM_PAGE_COUNT);
  EXPECT_FALSE(fieldRuns());
  // The commands wrap; Return on each leads to its own state.
  struct Step {
    int key;
    int32_t cursor;
  };
  // The steps build on one another from cursor 0: Left wraps to 2, Down wraps back to 0, Right
  // goes to 1 and Up returns to 0. Successive keys differ, so no key-up frame is needed between
  // them.
  for (const Step& s : {Step{KEY_LEFT, 2}, Step{KEY_DOWN, 0}, Step{KEY_RIGHT, 1}, Step{KEY_UP, 0}}) {
    frame({s.key});
    EXPECT_EQ(w->commandCursor, s.cursor) << s.key;
    EXPECT_TRUE(requested(SOUND_PUYO));
  }
  killTaskGroup(GROUP_ITEM_MENU);
  // Clears the sounds of the steps above, so the fail sound can only come from the refused
  // opening.
  clearSoundRequests();
  EXPECT_EQ(openItemMenu(MENU_SOURCE_ROSTER), 0);
  EXPECT_TRUE(requested(SOUND_FAIL));
  EXPECT_EQ(itemMenuWork(), nullptr);
}

TEST_F(ItemMenuTest, TheGridWrapsRowsAndTurnsPagesOntoTheFirstColumn) {
  ItemMenuWork* w = useGridAt(0);
  struct Case {
    int32_t page, column, row;
    int key;
    int32_t wantPage, wantColumn, wantRow;
  };
  // Turning a page lands on column 0 in both directions: Left from page 0, column 0 goes to page
  // 3, column 0, not to the nearer column 1. Up and Down wrap within the ten rows and keep the
  // page.
  const Case cases[] = {
      {3, 1, 4, KEY_RIGHT, 0, 0, 4}, {0, 0, 4, KEY_LEFT, 3, 0, 4}, {0, 0, 4, KEY_RIGHT, 0, 1, 4},
      {2, 1, 4, KEY_LEFT, 2, 0, 4},  {1, 0, 9, KEY_DOWN, 1, 0, 0}, {1, 0, 0, KEY_UP, 1, 0, 9},
  };
  for (const Case& c : cases) {
    w->page = c.page;
    w->column = c.column;
    w->row = c.row;
    frame({c.key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << c.key;
    frame();  // let go, so the same key can go down again
    EXPECT_EQ(w->page, c.wantPage) << c.page << c.column << c.row << " key " << c.key;
    EXPECT_EQ(w->column, c.wantColumn) << c.page << c.column << c.row << " key " << c.key;
    EXPECT_EQ(w->row, c.wantRow) << c.page << c.column << c.row << " key " << c.key;
  }
  // Page 2, column 1, row 3 is slot 47.
  g_inventory[47] = {0, 2};
  w->page = 2;
  w->column = 1;
  w->row = 3;
  frame({KEY_Z});
  EXPECT_EQ(w->chosenSlot, 47);
  EXPECT_EQ(w->chosenItem, 0u);
  EXPECT_EQ(w->state, &pickItemTargetMember);
  press({KEY_ESCAPE});  // back to the grid, then to the commands
  EXPECT_EQ(w->state, &pickItemToUse);
  press({KEY_ESCAPE});
  EXPECT_EQ(w->state, &chooseItemCommand);
  EXPECT_EQ(w->page, 2);  // the grid keeps its place within one opening
}

// A herb adds 100 HP, so 50 becomes 150, while a member at 200 stays there and the herb is still
// spent. When a count reaches 0 the slot becomes ITEM_NONE, as with the last herb and the
// antidote, which removes poison but leaves paralysis.
TEST_F(ItemMenuTest, ConsumablesWorkOnTheChosenCopyAndAreUsedUpWhateverTheyChange) {
  struct Case {
    const char* name;
    InventorySlot held;
    int32_t member;
    int32_t hp;
    uint32_t status;
    int32_t wantHp, wantMp;
    uint32_t wantStatus;
    InventorySlot wantSlot;
  };
  const Case cases[] = {
      {"herb on a hurt member", {0, 4}, 1, 50, 0, 150, 0, 0, {0, 3}},
      {"the last herb on a full member", {0, 1}, 0, 200, 0, 200, 0, 0, {ITEM_NONE, 0}},
      {"MP herb on a class without MP", {2, 2}, 0, 200, 0, 200, 0, 0, {2, 1}},
      {"antidote", {4, 1}, 1, 200, STATUS_POISON | STATUS_PARALYSIS, 200, 0, STATUS_PARALYSIS,
       {ITEM_NONE, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_inventory[3] = c.held;
    // Has to come before useGridAt(), because the menu takes its copies of the members when it
    // opens.
    g_partyTable[c.member].hp = c.hp;
    g_partyTable[c.member].status = c.status;
    ItemMenuWork* w = useGridAt(3);
    press({KEY_RETURN});
    ASSERT_EQ(w->state, &pickItemTargetMember);
    for (int32_t i = 0; i < c.member; ++i) press({KEY_DOWN});
    frame({KEY_RETURN});
    EXPECT_TRUE(requested(SOUND_PUYO));
    EXPECT_TRUE(requested(SOUND_MAHOU2));
    EXPECT_EQ(w->state, &waitItemMessage);
    EXPECT_EQ(w->messageTimer, MENU_MESSAGE_FRAMES);
    const CharacterRecord& m = w->members[c.member];
    EXPECT_EQ(m.hp, c.wantHp);
    EXPECT_EQ(m.mp, c.wantMp);
    EXPECT_EQ(m.status, c.wantStatus);
    EXPECT_EQ(g_inventory[3].itemId, c.wantSlot.itemId);
    EXPECT_EQ(g_inventory[3].count, c.wantSlot.count);
    // The party table waits for the write-back.
    EXPECT_EQ(g_partyTable[c.member].hp, c.hp);
    // The member panel stays with the new values through the pause.
    frame();
    EXPECT_EQ(numberAt(172, 360 + 20 + 25.0f * static_cast<float>(c.member)), c.wantHp);
    // One frame of the pause has passed and one follows the loop, so 1 + (MENU_MESSAGE_FRAMES - 2)
    // + 1 covers the pause exactly and shows that it ends neither early nor late.
    for (int i = 0; i < MENU_MESSAGE_FRAMES - 2; ++i) frame();
    EXPECT_EQ(w->state, &waitItemMessage);
    frame();  // the 50th frame of the pause
    EXPECT_EQ(w->state, &pickItemToUse);
    frame();
    if (c.wantSlot.itemId == ITEM_NONE) {
      EXPECT_TRUE(drawnAt(335, 100 + 25, EMPTY_SLOT));
    }
    // Escape to the commands and out: the copies go back, the command menu opens.
    press({KEY_ESCAPE});
    frame({KEY_ESCAPE});
    EXPECT_EQ(itemMenuWork(), nullptr);
    EXPECT_NE(commandMenuWork(), nullptr);
    EXPECT_EQ(g_partyTable[c.member].hp, c.wantHp);
    EXPECT_EQ(g_partyTable[c.member].status, c.wantStatus);
    EXPECT_FALSE(fieldRuns());
    // Leaving the item menu opened the command menu, which has to go before the next case opens
    // the item menu afresh.
    killTaskGroup(GROUP_COMMAND_MENU);
  }
}

TEST_F(ItemMenuTest, AConfirmedEmptyCellOrKeyItemDoesNothingButTheConfirmSound) {
  g_inventory[0] = {27, 1};  // a key, not for the menu
  g_inventory[2] = {40, 1};  // an id outside the table, as only a test sets it
  for (int32_t slot : {0, 1, 2}) {
    ItemMenuWork* w = useGridAt(slot);
    // Getting to the grid took a Return of its own; clearing here ties the sound checked below to
    // the Return on the cell.
    clearSoundRequests();
    frame({KEY_RETURN});
    EXPECT_TRUE(requested(SOUND_PUYO)) << slot;
    EXPECT_EQ(w->state, &pickItemToUse) << slot;
  }
}

// The item taken off is stored before the chosen one leaves its slot. With one sword 11 in slot 0,
// the rapier therefore lands in slot 1 and slot 0 ends up empty. In a full inventory the swap is
// refused, although slot 0 was about to become free. Swapping a rapier for one from a stack of two
// gives 2 + 1 - 1 = 2, so the stack looks untouched.
TEST_F(ItemMenuTest, EquippingSwapsTheHeldItemIntoTheInventoryOrIsRefused) {
  struct Case {
    const char* name;
    InventorySlot chosen;  // in slot 0
    bool fillInventory;
    int32_t result;  // -1 done, else the refusal
    uint32_t wantWeapon, wantArmour;
    InventorySlot wantSlot0, wantSlot1;
  };
  const Case cases[] = {
      {"a better sword", {11, 1}, false, -1, 11, 20, {ITEM_NONE, 0}, {10, 1}},
      {"mail", {21, 1}, false, -1, 10, 21, {ITEM_NONE, 0}, {20, 1}},
      {"a second rapier", {10, 2}, false, -1, 10, 20, {10, 2}, {ITEM_NONE, 0}},
      {"no common equip bit", {13, 1}, false, EQUIP_UNFIT, 10, 20, {13, 1}, {ITEM_NONE, 0}},
      {"no room for the rapier", {11, 1}, true, EQUIP_NO_ROOM, 10, 20, {11, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (InventorySlot& s : g_inventory) s = c.fillInventory ? InventorySlot{0, 1} : InventorySlot{ITEM_NONE, 0};
    g_inventory[0] = c.chosen;
    // Opening again discards the previous case's equipment along with its copies, so each case
    // starts with weapon 10 and armour 20.
    ItemMenuWork* w = useGridAt(0);
    press({KEY_RETURN});
    frame({KEY_RETURN});
    const CharacterRecord& m = w->members[0];
    EXPECT_EQ(m.weaponId, c.wantWeapon);
    EXPECT_EQ(m.armourId, c.wantArmour);
    EXPECT_EQ(g_inventory[0].itemId, c.wantSlot0.itemId);
    EXPECT_EQ(g_inventory[0].count, c.wantSlot0.count);
    EXPECT_EQ(g_inventory[1].itemId, c.wantSlot1.itemId);
    EXPECT_EQ(g_inventory[1].count, c.wantSlot1.count);
    if (c.result < 0) {
      EXPECT_TRUE(requested(SOUND_KACHI));
      EXPECT_EQ(w->state, &waitItemMessage);
      continue;
    }
    EXPECT_TRUE(requested(SOUND_FAIL));
    EXPECT_EQ(w->equipResult, c.result);
    EXPECT_EQ(w->state, &waitEquipFailMessage);
    frame();
    const float* image = c.result == EQUIP_NO_ROOM ? REFUSAL_FULL : REFUSAL_UNFIT;
    EXPECT_TRUE(drawnAt(menutest::centredX(image), 120, image));
    // Sixty frames is longer than the 50 of a timed message, so a refusal that used that timer
    // would be gone by now.
    for (int i = 0; i < 60; ++i) frame();  // no timer: it waits for the key
    EXPECT_EQ(w->state, &waitEquipFailMessage);
    frame({KEY_Z});
    EXPECT_EQ(w->state, &pickItemToUse);
  }
}

// Whether the member can equip the item is tested first, so a staff shows the cannot-equip sign
// even with no weapon worn. After that, a worn id of ITEM_NONE or one past the table gives no
// sign, and otherwise the two powers are compared: sword 11 has 10 against the rapier's 4, hence
// higher.
TEST_F(ItemMenuTest, ComparisonSignsWeighTheItemAgainstWhatTheMemberWears) {
  const CharacterRecord& base = g_partyTable[0];  // rapier 4, protector 4, swords and mail
  struct Case {
    const char* name;
    uint32_t item, weapon, armour;
    CompareSign want;
  };
  const Case cases[] = {
      {"better sword", 11, 10, 20, SIGN_HIGHER},
      {"same sword", 10, 10, 20, SIGN_SAME},
      {"worse sword", 10, 12, 20, SIGN_LOWER},
      {"a staff", 13, 10, 20, SIGN_CANNOT_EQUIP},
      {"no weapon worn", 11, ITEM_NONE, 20, SIGN_NONE},
      {"a weapon id past the table", 11, 500, 20, SIGN_NONE},
      {"no weapon worn, but unfit", 13, ITEM_NONE, 20, SIGN_CANNOT_EQUIP},
      {"better mail", 21, 10, 20, SIGN_HIGHER},
      {"worse mail", 20, 10, 21, SIGN_LOWER},
      {"no armour worn", 21, 10, ITEM_NONE, SIGN_NONE},
      {"a herb", 0, 10, 20, SIGN_NONE},
  };
  for (const Case& c : cases) {
    CharacterRecord m = base;
    m.weaponId = c.weapon;
    m.armourId = c.armour;
    EXPECT_EQ(compareEquipment(g_itemTable[c.item], m), c.want) << c.name;
  }

  // Drawn beside the member under the cursor only.
  g_inventory[0] = {11, 1};
  ItemMenuWork* w = useGridAt(0);
  press({KEY_RETURN});
  EXPECT_TRUE(drawnAt(550, 380, SIGN_HIGHER_WEAPON));
  EXPECT_FALSE(drawn(SIGN_CANNOT));
  press({KEY_DOWN});
  EXPECT_TRUE(drawnAt(550, 405, SIGN_HIGHER_WEAPON));
  EXPECT_FALSE(drawnAt(550, 380, SIGN_HIGHER_WEAPON));
  // With nothing worn, no sign at all (and no item record read for it).
  w->members[1].weaponId = ITEM_NONE;
  frame();
  for (const ScreenImage& i : images()) EXPECT_NE(i.screen.l, 550.0f) << i.texel;
}

// The herb is used first so that the member copies differ from the party table when the ward
// closes the menus. The 120 HP at the end shows that this way out writes the copies back too, just
// as Escape does.
TEST_F(ItemMenuTest, TheWardEndsEveryMenuAndStartsTheWardKeepingEarlierChanges) {
  g_inventory[0] = {WARD_ITEM, 2};
  g_inventory[1] = {0, 3};
  g_partyTable[0].hp = 20;
  ItemMenuWork* w = useGridAt(1);
  // The first Return picks the herb in slot 1 and the second picks the first member, whose HP goes
  // from 20 to 120.
  pressEach({KEY_RETURN, KEY_RETURN});  // a herb on the first member
  EXPECT_EQ(w->members[0].hp, 120);
  press({KEY_RETURN});  // ends the pause
  ASSERT_EQ(w->state, &pickItemToUse);
  w->column = 0;
  press({KEY_RETURN});
  EXPECT_EQ(w->state, &confirmSpecialItemUse);
  EXPECT_EQ(w->choice, 0u);
  EXPECT_TRUE(drawn(SPECIAL_TITLE));
  press({KEY_RETURN});  // no: back to the grid
  EXPECT_EQ(w->state, &pickItemToUse);
  // Return asks again with the choice back on no, Down moves it to yes and the last Return
  // accepts.
  pressEach({KEY_RETURN, KEY_DOWN, KEY_RETURN});
  ASSERT_EQ(w->state, &finishSpecialItemUse);
  // The used-item window centred at y 200 with the name and the suffix
  // centred inside it.
  const TexelRect& name = g_itemTable[WARD_ITEM].nameRect;
  const float nameWidth = name.right - name.left;
  // The name and the 110 wide suffix are centred as one line in a width of 512 that starts at 64.
  // A name 101 wide leaves (512 - 211) / 2 = 150.5, which rounds to 151 and puts x at 215.
  const float x = 64 + roundHalfAway((512 - (nameWidth + 110)) / 2);
  EXPECT_TRUE(drawnAt(64, 200, MESSAGE_FRAME_RECTS[1]));
  EXPECT_TRUE(drawnAt(x, 240, name));
  EXPECT_TRUE(drawnAt(x + nameWidth, 240, USED_SUFFIX));
  // Accepting only shows the used-item window; the ward starts with the key that closes it.
  EXPECT_FALSE(g_taskPool[SLOT_ENCOUNTER_WARD].inUse);

  frame({KEY_Z});
  EXPECT_EQ(itemMenuWork(), nullptr);
  EXPECT_EQ(commandMenuWork(), nullptr);
  EXPECT_EQ(monsterMenuWork(), nullptr);
  EXPECT_TRUE(requested(SOUND_AMULET));
  ASSERT_TRUE(g_taskPool[SLOT_ENCOUNTER_WARD].inUse);
  EXPECT_EQ(taskWork<EncounterWardWork>(&g_taskPool[SLOT_ENCOUNTER_WARD])->steps, 100);
  EXPECT_EQ(g_inventory[0].itemId, WARD_ITEM);
  EXPECT_EQ(g_inventory[0].count, 1);
  EXPECT_EQ(g_partyTable[0].hp, 120);  // the herb's change was written back
  EXPECT_TRUE(fieldRuns());
}

TEST_F(ItemMenuTest, DiscardingEmptiesTheStackUnlessTheItemIsKept) {
  struct Case {
    const char* name;
    InventorySlot held;
    bool yes;
    bool asks;
    InventorySlot want;
    bool refused;
  };
  const Case cases[] = {
      {"a stack, yes", {0, 4}, true, true, {ITEM_NONE, 0}, false},
      {"a stack, no", {0, 4}, false, true, {0, 4}, false},
      {"a kept key, yes", {27, 1}, true, true, {27, 1}, true},
      {"an empty cell", {ITEM_NONE, 0}, true, false, {ITEM_NONE, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_inventory[4] = c.held;
    ItemMenuWork* w = open();
    pressEach({KEY_DOWN, KEY_RETURN});
    ASSERT_EQ(w->state, &pickItemToDiscard);
    // The column is still 0, so row 2 is slot 4.
    w->row = 2;
    press({KEY_RETURN});
    if (!c.asks) {
      EXPECT_EQ(w->state, &pickItemToDiscard);
      continue;
    }
    ASSERT_EQ(w->state, &confirmDiscardItem);
    EXPECT_TRUE(drawn(DISCARD_TITLE));
    if (c.yes) press({KEY_DOWN});
    frame({KEY_RETURN});
    EXPECT_EQ(requested(SOUND_FAIL), c.refused);
    // The grid state returns even after a refusal, because the message window is a task of its own
    // that stops the menu's updates instead of being one of its states.
    EXPECT_EQ(w->state, &pickItemToDiscard);
    EXPECT_EQ(w->choice, 0u);
    EXPECT_EQ(g_inventory[4].itemId, c.want.itemId);
    EXPECT_EQ(g_inventory[4].count, c.want.count);
    EXPECT_EQ(g_taskPool[SLOT_MESSAGE_WINDOW].inUse != 0, c.refused);
    if (!c.refused) continue;
    // The window freezes the menu with the item's name and the refusal,
    // and lets the menu run again once closed.
    const MessageWindowWork* window = taskWork<MessageWindowWork>(&g_taskPool[SLOT_MESSAGE_WINDOW]);
    const GlyphLine want = keptItemLine(g_itemTable[27]);
    // The window needs one frame to fill its shown lines and to switch off the menu's updates.
    frame();
    // Compares the whole line, so leftover codes after the text would fail as well.
    EXPECT_EQ(std::memcmp(&window->shownLines[0], &want, sizeof want), 0);
    EXPECT_EQ(g_taskPool[SLOT_ITEM_MENU].updateOn, 0u);
    // Return is pressed at most three times, so a window that will not close fails the next check
    // instead of looping for ever.
    for (int i = 0; i < 3 && g_taskPool[SLOT_MESSAGE_WINDOW].inUse; ++i) press({KEY_RETURN});
    EXPECT_FALSE(g_taskPool[SLOT_MESSAGE_WINDOW].inUse);
    EXPECT_EQ(g_taskPool[SLOT_ITEM_MENU].updateOn, 1u);
    EXPECT_FALSE(fieldRuns());
    press({KEY_ESCAPE});
    EXPECT_EQ(w->state, &chooseItemCommand);
  }
}

// The refusal text follows the name directly. Ten name codes fill 0 to 9, the seven text codes go
// to 10 to 16 and the end code 0 stands at 17. With an empty name the same text starts at 0 and
// ends at 7.
TEST_F(ItemMenuTest, ANameOfTenCodesWithoutAnEndCodeStaysTenCodes) {
  ItemRecord item = g_itemTable[27];
  for (uint32_t& code : item.nameGlyphs) code = 5;  // all ten used, no end code
  const GlyphLine line = keptItemLine(item);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(line.codes[i], 5u) << i;
  const GlyphLine text = keptItemLine(ItemRecord{});  // an empty name: the text alone
  for (int i = 0; i < 7; ++i) EXPECT_EQ(line.codes[10 + i], text.codes[i]) << i;
  EXPECT_NE(text.codes[6], 0u);
  EXPECT_EQ(text.codes[7], 0u);
  EXPECT_EQ(line.codes[17], 0u);
}

TEST_F(ItemMenuTest, SortingAsksFirstAndNoChangesNothing) {
  g_inventory[0] = {5, 1};
  g_inventory[2] = {0, 3};
  ItemMenuWork* w = open();
  pressEach({KEY_RIGHT, KEY_RIGHT, KEY_RETURN});
  ASSERT_EQ(w->state, &confirmSortInventory);
  EXPECT_EQ(w->choice, 0u);
  press({KEY_RETURN});
  EXPECT_EQ(w->state, &chooseItemCommand);
  EXPECT_EQ(g_inventory[0].itemId, 5u);
  EXPECT_EQ(g_inventory[2].itemId, 0u);
  // The command cursor is still on sorting, so Return asks the question again. After yes the
  // stacks stand in order of id without gaps: item 0 moves from slot 2 to slot 0 and item 5 to
  // slot 1.
  pressEach({KEY_RETURN, KEY_DOWN, KEY_RETURN});
  EXPECT_EQ(w->state, &chooseItemCommand);
  EXPECT_EQ(g_inventory[0].itemId, 0u);
  EXPECT_EQ(g_inventory[0].count, 3);
  EXPECT_EQ(g_inventory[1].itemId, 5u);
  EXPECT_EQ(g_inventory[2].itemId, ITEM_NONE);
}

// Roster entries 3 and 6 become members 0 and 1, so writing back has to go by entry and not by
// member index. The herb's 100 HP is cut at the maximum, which takes the second monster from 5 to
// 40.
TEST_F(ItemMenuTest, OverTheRosterTheCopiesGoBackToTheirEntriesAndTheMonsterMenuReturns) {
  capture(3, 1);
  capture(6, 2);
  g_monsterRoster[6].record.hp = 5;
  g_inventory[0] = {0, 1};
  ItemMenuWork* w = useGridAt(0, MENU_SOURCE_ROSTER);
  EXPECT_EQ(w->memberCount, 2);
  pressEach({KEY_RETURN, KEY_RIGHT, KEY_RETURN});  // the herb on the second monster
  EXPECT_EQ(w->members[1].hp, 40);
  // Return ends the message pause early, the first Escape goes to the commands and the second
  // leaves the menu.
  pressEach({KEY_RETURN, KEY_ESCAPE});
  frame({KEY_ESCAPE});
  EXPECT_EQ(itemMenuWork(), nullptr);
  EXPECT_NE(monsterMenuWork(), nullptr);
  EXPECT_EQ(commandMenuWork(), nullptr);
  EXPECT_EQ(g_monsterRoster[6].record.hp, 40);
  EXPECT_EQ(g_monsterRoster[3].record.hp, 40);
}

TEST_F(ItemMenuTest, ThePageShowsNamesCountsAndDimsWhatTheMenuCannotUse) {
  g_inventory[0] = {0, 4};
  g_inventory[3] = {27, 1};
  // Slot 21 is page 1, row 0, column 1, since a page holds 20 cells.
  g_inventory[21] = {11, 1};  // page 1
  ItemMenuWork* w = useGridAt(0);
  frame();
  auto tintAt = [&](float x, float y) {
    for (const ScreenImage& i : images())
      if (i.screen.l == x && i.screen.t == y) return i.tint;
    // No image at the position gives 0, which matches neither expected tint, so a missing name
    // fails the check too.
    return 0u;
  };
  EXPECT_TRUE(drawnAt(20, 100, g_itemTable[0].nameRect));
  EXPECT_EQ(numberAt(200, 100), 4);
  EXPECT_TRUE(drawnAt(335, 125, g_itemTable[27].nameRect));
  EXPECT_EQ(tintAt(335, 125), 0x64FFFFFFu);
  EXPECT_EQ(tintAt(20, 100), 0xFFFFFFFFu);
  EXPECT_TRUE(drawnAt(20, 125, EMPTY_SLOT));
  EXPECT_TRUE(drawnAt(6, 100, MENU_CURSOR_RECT));
  EXPECT_TRUE(drawnAt(328, 8, g_itemTable[0].descriptionRect));
  // A weapon's line shows its power.
  w->page = 1;
  w->column = 1;
  frame();
  EXPECT_TRUE(drawnAt(328, 8, g_itemTable[11].descriptionRect));
  EXPECT_EQ(numberAt(428, 40), 10);
}

}  // namespace
