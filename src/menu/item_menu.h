// The item menu (slot 128): use, equip, discard and sort the party's items
// between battles, over the party or the captured monsters. Three commands
// above the inventory, shown as 2 columns by 10 rows on each of 4 pages.
// Inventory changes take effect at once; members change in the menu's
// copies, written back when the menu closes. The ward item ends every menu
// at once and starts the encounter ward.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "menu/camp_menu.h"
#include "render/glyph_text.h"
#include "state/records.h"

inline constexpr int32_t ITEM_GRID_COLUMNS = 2;
inline constexpr int32_t ITEM_GRID_ROWS = 10;
inline constexpr int32_t ITEM_PAGE_COUNT = 4;
inline constexpr uint32_t WARD_ITEM = 25;

enum ItemCommand : int32_t {
  ITEM_COMMAND_USE = 0,
  ITEM_COMMAND_DISCARD = 1,
  ITEM_COMMAND_SORT = 2,
};

struct ItemMenuWork {
  uint32_t open;  // 1 while the menu runs
  uint32_t source;  // MENU_SOURCE_PARTY or MENU_SOURCE_ROSTER
  int32_t commandCursor;  // ItemCommand
  int32_t memberCursor;   // row 0..3 of the member panel
  int32_t memberScroll;   // first member shown
  int32_t memberCount;
  int32_t column;  // 0 or 1
  int32_t row;     // 0..9
  int32_t page;    // 0..pageCount - 1
  int32_t pageCount;
  int32_t chosenSlot;   // inventory slot confirmed in the grid
  uint32_t chosenItem;  // its item id (ITEM_NONE when empty)
  int32_t equipResult;  // EQUIP_NO_ROOM or EQUIP_UNFIT of a refused equip
  uint32_t choice;      // cursor of the current question
  int32_t messageTimer;
  CharacterRecord members[MENU_MEMBER_MAX];
  MenuStateFn<ItemMenuWork> state;
};

// Source 0 the party, any other the roster. 1 when it opened; 0 when the
// slot is taken or there are no members (sound 11).
int openItemMenu(uint32_t source);
// The live menu, or null.
ItemMenuWork* itemMenuWork();
// The inventory slot of a grid cell: page * 20 + column + 2 * row.
int32_t itemGridSlot(int32_t page, int32_t column, int32_t row);

// The grid's keys, first that holds, each with sound 0: 1 when a cell was
// confirmed (chosen slot and item set), -1 on Escape, else 0.
int32_t moveItemGridCursor(ItemMenuWork* work);

void enterItemCommands(ItemMenuWork* work);
void chooseItemCommand(ItemMenuWork* work);
void pickItemToUse(ItemMenuWork* work);
void confirmSpecialItemUse(ItemMenuWork* work);
void finishSpecialItemUse(ItemMenuWork* work);
void pickItemTargetMember(ItemMenuWork* work);
void waitItemMessage(ItemMenuWork* work);
void waitEquipFailMessage(ItemMenuWork* work);
void pickItemToDiscard(ItemMenuWork* work);
void confirmDiscardItem(ItemMenuWork* work);
void enterSortConfirm(ItemMenuWork* work);
void confirmSortInventory(ItemMenuWork* work);

// The chosen item on a member copy, by the item's category: a consumable's
// effect, an equip swap, or nothing.
void applyItemToMember(ItemMenuWork* work, CharacterRecord& member);
// The ward item (25) starts the encounter ward for its power in steps with
// sound 19; any other item does nothing.
void applySpecialItemEffect(uint32_t itemId);
// The message line of a kept item that cannot be discarded: its name (at
// most its ten codes) and the fixed refusal text.
GlyphLine keptItemLine(const ItemRecord& item);

// Which sign the member list shows beside the member under the cursor.
enum CompareSign : int32_t {
  SIGN_NONE = 0,  // not a weapon or armour, or nothing worn to compare with
  SIGN_CANNOT_EQUIP,
  SIGN_SAME,
  SIGN_HIGHER,
  SIGN_LOWER,
};
CompareSign compareEquipment(const ItemRecord& item, const CharacterRecord& member);

void updateItemMenu(TaskSlot* slot);
void drawItemMenu(TaskSlot* slot);
