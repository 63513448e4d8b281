// The item command: the grid's cells and pages, the four effects with their
// pop-ups and sparkle, the stack that loses one item, and a medicine used
// through the command menu in a battle.
#include <gtest/gtest.h>

#include <optional>

#include "battle/battle_actions_util.h"
#include "battle/battle_items.h"
#include "battle/popups.h"
#include "battle/spell_visuals.h"
#include "render/ui_test_util.h"
#include "state/inventory.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::setKeys;
using battletest::tasksOfGroup;

using BattleItems = BattleActionTest;

TEST_F(BattleItems, EachGridCellNamesItsSlotOnEveryPage) {
  struct Case {
    int32_t column, row, page, slot;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 0, 1}, Case{0, 1, 0, 2}, Case{1, 3, 0, 7},
                        Case{0, 0, 1, 8}, Case{1, 2, 4, 37}, Case{1, 3, 9, 79}})
    EXPECT_EQ(battleItemGridSlot(c.column, c.row, c.page), c.slot)
        << c.column << "," << c.row << " page " << c.page;
}

TEST_F(BattleItems, PageTurnsWrapAndLandOnTheFirstColumn) {
  struct Case {
    PagedGridCursor from;
    int key;
    PagedGridCursor to;
    int32_t result;
  };
  const Case cases[] = {
      {{0, 0, 0, 10}, KEY_LEFT, {0, 0, 9, 10}, 0},   // page 1 to page 10
      {{1, 2, 9, 10}, KEY_RIGHT, {0, 2, 0, 10}, 0},  // page 10 to page 1
      {{0, 1, 3, 10}, KEY_RIGHT, {1, 1, 3, 10}, 0},
      {{1, 1, 3, 10}, KEY_LEFT, {0, 1, 3, 10}, 0},
      {{0, 3, 5, 10}, KEY_DOWN, {0, 0, 5, 10}, 0},
      {{0, 0, 5, 10}, KEY_UP, {0, 3, 5, 10}, 0},
      {{1, 2, 5, 10}, KEY_Z, {1, 2, 5, 10}, 1},
      {{1, 2, 5, 10}, KEY_ESCAPE, {1, 2, 5, 10}, -1},
  };
  for (const Case& c : cases) {
    PagedGridCursor cursor = c.from;
    setKeys({c.key});
    battletest::clearSounds();
    EXPECT_EQ(stepPagedGrid(&cursor, ITEM_GRID_COLUMNS, ITEM_GRID_ROWS), c.result) << c.key;
    EXPECT_EQ(cursor.column, c.to.column) << c.key;
    EXPECT_EQ(cursor.row, c.to.row) << c.key;
    EXPECT_EQ(cursor.page, c.to.page) << c.key;
    EXPECT_TRUE(battletest::soundRequested(SOUND_PUYO));
  }
  battletest::releaseKeys();
}

// The number shown is the item's power, whatever was restored.
TEST_F(BattleItems, EachEffectChangesItsTargetAndShowsItsPopup) {
  struct Case {
    uint32_t item;
    uint32_t character;  // 0 uses MP (class 2), 1 does not (class 1)
    int32_t hp, mp;
    uint32_t status;
    int32_t wantHp, wantMp;
    uint32_t wantStatus;
    int digits;                           // recovery digits shown
    std::optional<Rect4> label;           // rising label shown
    bool sparkle;
  };
  const Rect4 poisonCured{1040, 376, 1080, 396}, paralysisCured{1083, 376, 1144, 396};
  const Case cases[] = {
      {0, 1, 50, 0, 0, 150, 0, 0, 3, std::nullopt, true},
      {1, 1, 50, 0, 0, 200, 0, 0, 3, std::nullopt, true},
      {2, 0, 100, 0, 0, 100, 100, 0, 3, std::nullopt, true},
      {3, 1, 200, 0, 0, 200, 0, 0, 3, std::nullopt, true},  // no MP to gain: 999 still shows
      {4, 1, 200, 0, STATUS_POISON | STATUS_PARALYSIS, 200, 0, STATUS_PARALYSIS, 0, poisonCured, true},
      {5, 1, 200, 0, STATUS_PARALYSIS, 200, 0, 0, 0, paralysisCured, true},
      {7, 1, 50, 0, 0, 50, 0, 0, 0, std::nullopt, false},  // a placeholder: only used up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    killAllTasks();
    BattleUnit* user = placeCharacter(1, -1, -3);
    BattleUnit* target = placeCharacter(c.character, 3, -3);
    ASSERT_TRUE(user && target);
    target->record.hp = c.hp;
    target->record.mp = c.mp;
    target->record.status = c.status;
    g_inventory[5] = {c.item, 3};
    g_itemMenu.chosenSlot = 5;
    g_itemMenu.chosenId = c.item;
    user->target = target;
    useBattleItem(user);
    EXPECT_EQ(target->record.hp, c.wantHp);
    EXPECT_EQ(target->record.mp, c.wantMp);
    EXPECT_EQ(target->record.status, c.wantStatus);
    EXPECT_EQ(g_inventory[5].count, 2);
    EXPECT_EQ(user->state, endTurnAfterItemEffect);
    EXPECT_EQ(user->heading, 0.0f);  // turned toward the target, due east
    EXPECT_EQ(tasksOfGroup(GROUP_DAMAGE_DIGIT), c.digits);
    for (int s = SLOT_DAMAGE_DIGIT_FIRST; s < SLOT_DAMAGE_DIGIT_END; ++s)
      if (g_taskPool[s].inUse) {
        EXPECT_EQ(taskWork<DamageDigitWork>(&g_taskPool[s])->rect[1], 15.0f);
      }
    ASSERT_EQ(tasksOfGroup(GROUP_RISING_LABEL), c.label ? 1 : 0);
    if (c.label) {
      const float* r = taskWork<RisingLabelWork>(&g_taskPool[SLOT_RISING_LABEL_FIRST])->rect;
      EXPECT_EQ((Rect4{r[0], r[1], r[2], r[3]}), *c.label);
    }
    EXPECT_EQ(areBattleEffectsActive(), c.sparkle ? 1u : 0u);
  }
}

TEST_F(BattleItems, AnItemUsedOnTheUserDoesNotTurnIt) {
  BattleUnit* user = placeCharacter(1, -1, -3);
  user->heading = 90.0f;
  user->target = user;
  g_inventory[0] = {0, 1};
  g_itemMenu.chosenSlot = 0;
  g_itemMenu.chosenId = 0;
  useBattleItem(user);
  EXPECT_EQ(user->heading, 90.0f);
  // The last one of the stack: the slot is empty and the grid shows it so.
  EXPECT_EQ(g_inventory[0].itemId, ITEM_NONE);
  EXPECT_EQ(g_inventory[0].count, 0);
  g_itemMenu.cursor = PagedGridCursor{1, 0, 0, ITEM_GRID_PAGES};
  h.graphics.clearLog();
  drawItemList(&g_itemMenu, ITEM_PANEL_X, ITEM_PANEL_Y);
  bool empty = false;
  for (const ScreenImage& i : screenImages(h.graphics, 2048))
    empty = empty || (i.screen.l == 20 && i.screen.t == 366 && i.texel == Rect4{514, 543, 663, 563});
  EXPECT_TRUE(empty);
}

// Empty slots, equipment, key items and ids that name no item (a save can
// hold any id below ITEM_NONE) keep the grid, with no refusal sound.
TEST_F(BattleItems, OnlyBattleItemsOfTheTableCanBeChosen) {
  BattleUnit* user = placeCharacter(1, -1, -3);
  for (uint32_t id : {ITEM_NONE, 10u, 21u, 27u, 34u, 500u, 9998u}) {
    SCOPED_TRACE(id);
    g_inventory[0] = {id, id == ITEM_NONE ? 0 : 1};
    g_itemMenu = BattleItemMenu{PagedGridCursor{0, 0, 0, ITEM_GRID_PAGES}, 0, ITEM_NONE};
    user->state = runBattleItemMenu;
    setKeys({KEY_RETURN});
    battletest::clearSounds();
    runBattleItemMenu(user);
    EXPECT_EQ(user->state, runBattleItemMenu);
    EXPECT_FALSE(battletest::soundRequested(SOUND_FAIL));
    EXPECT_EQ(g_inventory[0].itemId, id);
  }
  battletest::releaseKeys();
  // An id past the table is not drawn in the grid.
  g_inventory[0] = {34, 1};
  h.graphics.clearLog();
  drawItemList(&g_itemMenu, ITEM_PANEL_X, ITEM_PANEL_Y);
  for (const ScreenImage& i : screenImages(h.graphics, 2048))
    EXPECT_FALSE(i.screen.l == 20 && i.screen.t == 366) << i.texel;
}

TEST_F(BattleItems, AMedicineUsedInBattleHealsTheMemberAndEndsTheTurn) {
  g_inventory[0] = {0, 4};
  startRandomBattle();
  BattleUnit* user = waitForCommandMenu();
  ASSERT_NE(user, nullptr);
  const auto party = battletest::unitsOfSide(SIDE_PARTY);
  ASSERT_EQ(party.size(), 2u);
  BattleUnit* wounded = party[1];  // the member at x 1: the first candidate
  wounded->record.hp = 40;
  chooseCommand(user, COMMAND_ITEM);
  ASSERT_EQ(user->state, runBattleItemMenu);
  press(KEY_RETURN);  // slot 0
  ASSERT_NE(waitForState(chooseItemTarget), nullptr);
  EXPECT_EQ(user->candidates[0], wounded);
  press(KEY_RETURN);
  ASSERT_TRUE(runUntil([&] { return user->state == finishUnitAction || user->state == holdUnitIdle; }, 400));
  EXPECT_EQ(wounded->record.hp, 140);
  EXPECT_EQ(g_inventory[0].count, 3);
  ASSERT_TRUE(runUntil([&] { return user->state == holdUnitIdle; }, 400));
  EXPECT_FALSE(areBattleEffectsActive());
}

TEST_F(BattleItems, EscapeInTheGridGoesBackToTheCommandMenu) {
  startRandomBattle();
  BattleUnit* user = waitForCommandMenu();
  ASSERT_NE(user, nullptr);
  chooseCommand(user, COMMAND_ITEM);
  press(KEY_RIGHT);
  press(KEY_ESCAPE);
  EXPECT_EQ(user->state, runCommandMenu);
  EXPECT_EQ(g_inventory[0].count, 4);
}

}  // namespace
