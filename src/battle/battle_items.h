// The item command: a party unit browses the shared inventory in a grid of
// two columns, four rows and ten pages at the bottom of the screen, picks
// an item usable in battle, chooses the unit with the target cursor and
// uses it: one of the four item effects with a sparkle and a pop-up, and
// one item leaves the stack.
#pragma once

#include <cstdint>

struct BattleUnit;

inline constexpr int32_t ITEM_GRID_COLUMNS = 2;
inline constexpr int32_t ITEM_GRID_ROWS = 4;
inline constexpr int32_t ITEM_GRID_PAGES = 10;
inline constexpr float ITEM_PANEL_X = 0, ITEM_PANEL_Y = 346;
inline constexpr float POISON_CURED_LABEL[4] = {1040, 376, 1080, 396};
inline constexpr float PARALYSIS_CURED_LABEL[4] = {1083, 376, 1144, 396};

// A cursor over a grid of pages: Right past the last column and Left
// before the first turn the page (wrapping) and land on column 0; rows
// wrap on their own page. The battle's spell grid moves the same way.
struct PagedGridCursor {
  int32_t column, row, page, pageCount;
};
// One key a frame (Right, Left, Down, Up, Return or Z, Escape), each with
// sound 0: 1 chosen, -1 back, else 0.
int32_t stepPagedGrid(PagedGridCursor* cursor, int32_t columns, int32_t rows);

struct BattleItemMenu {
  PagedGridCursor cursor;
  int32_t chosenSlot;
  uint32_t chosenId;
};
extern BattleItemMenu g_itemMenu;

// The inventory slot of a grid cell.
int32_t battleItemGridSlot(int32_t column, int32_t row, int32_t page);
// 1 when an inventory slot holds an item of the table that can be used in
// battle (category 1 on the own side, 2 on the other).
uint32_t isBattleUsableItem(uint32_t itemId);

// Unit states.
void openBattleItemMenu(BattleUnit* unit);
void runBattleItemMenu(BattleUnit* unit);
void chooseItemTarget(BattleUnit* unit);
void confirmItemTarget(BattleUnit* unit);
void useBattleItem(BattleUnit* unit);
void endTurnAfterItemEffect(BattleUnit* unit);

int32_t handleItemMenuKeys(BattleItemMenu* menu);
void selectItemTargets(BattleUnit* unit);
// The item's effect on the unit's target; ids without one do nothing.
void applyBattleItem(BattleUnit* unit, uint32_t itemId);

void drawBattleItemMenu(const BattleUnit* unit);
void drawItemList(const BattleItemMenu* menu, float x, float y);
void drawItemDescription(const BattleItemMenu* menu, float x, float y);

// Command 3 and the display's rows of the item states.
void registerItemCommand();
