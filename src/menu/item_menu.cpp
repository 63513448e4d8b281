/*
 * Shows the inventory as pages of a grid and lets the player use, equip, discard or sort its
 * items. The work area holds the current state function; input steps replace it, and drawItemMenu
 * compares the same pointer to pick the window, so a new state may need a branch there too.
 * moveItemGridCursor stores the chosen slot and id that the later steps read. Effects and
 * equipment change the member copies in w->members, which are written back when the menu closes or
 * a special item ends it, while the inventory itself is changed at once.
 */
#include "menu/item_menu.h"

#include <algorithm>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "field/encounter_ward.h"
#include "menu/command_menu.h"
#include "render/digits.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/inventory.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t DIMMED = 0x64FFFFFF;
constexpr int32_t COMMAND_COUNT = 3;
constexpr int32_t PAGE_CELLS = ITEM_GRID_COLUMNS * ITEM_GRID_ROWS;

constexpr auto KEPT_ITEM_TEXT = glyphs::codesOf(U"はすてられない");
// One code per character is expected; the build stops if the conversion gives any other number.
static_assert(KEPT_ITEM_TEXT.size() == 7);

constexpr float HEADER_PANEL[4] = {341, 945, 661, 1024};
constexpr float HEADER_TITLE[4] = {292, 1496, 391, 1514};
constexpr float HEADER_SECOND[4] = {391, 1211, 543, 1232};
constexpr float COMMAND_TABS[COMMAND_COUNT][4] = {
    {642, 447, 678, 467}, {662, 491, 721, 511}, {664, 469, 705, 489}};
constexpr float PAGE_BACKGROUND[4] = {0, 1768, 640, 2047};
constexpr float EMPTY_SLOT[4] = {423, 1476, 575, 1494};
constexpr float PAGE_SLASH[4] = {759, 29, 766, 41};
constexpr float WEAPON_POWER_LABEL[4] = {708, 469, 748, 489};
constexpr float ARMOUR_POWER_LABEL[4] = {685, 447, 745, 467};
constexpr float SIGN_CANNOT[4] = {1809, 92, 1891, 112};
constexpr float SIGN_EQUAL[4] = {0, 643, 1, 644};
constexpr float SIGN_HIGHER_WEAPON[4] = {1893, 115, 1969, 135};
constexpr float SIGN_HIGHER_ARMOUR[4] = {1972, 115, 2047, 135};
constexpr float SIGN_LOWER_WEAPON[4] = {1893, 92, 1969, 112};
constexpr float SIGN_LOWER_ARMOUR[4] = {1972, 92, 2047, 112};
constexpr float REFUSAL_FULL[4] = {196, 1117, 460, 1184};
constexpr float REFUSAL_UNFIT[4] = {1773, 160, 2047, 185};
constexpr float USED_WINDOW[4] = {1535, 409, 2047, 505};
constexpr float USED_SUFFIX[4] = {0, 1183, 110, 1204};
constexpr float SPECIAL_FRAME[4] = {353, 1026, 578, 1115};
constexpr float SPECIAL_TITLE[4] = {417, 1516, 612, 1536};
constexpr float QUESTION_FRAME[4] = {167, 913, 339, 1002};
constexpr float DISCARD_TITLE[4] = {642, 491, 721, 511};
constexpr float SORT_TITLE[4] = {642, 469, 705, 489};

// Layout.
constexpr float TITLE_X = 4, TITLE_Y = 8, SECOND_X = 125, TABS_Y = 40, TAB_CURSOR_DX = 16;
constexpr float TAB_X[COMMAND_COUNT] = {25, 125, 225};
constexpr float SECOND_PANEL_X = 320;
constexpr float PAGE_Y = 80, CELL_X = 20, CELL_DX = 315, CELL_Y = 100, CELL_DY = 25;
constexpr float COUNT_DX = 180, CELL_CURSOR_DX = 14;
constexpr float INFO_X = 328, INFO_Y = 8, INFO_LABEL_DY = 30, INFO_POWER_DX = 100,
                INFO_POWER_DY = 32;
constexpr float PAGE_NUMBER_X = 6, PAGE_SLASH_X = 30, PAGE_COUNT_X = 54, PAGE_COUNTER_DY = 2;
constexpr float TARGET_LIST_X = 0, TARGET_LIST_Y = 360, LIST_CURSOR_DX = 8, LIST_ROW_DY = 20,
                LIST_ROW_SPACING = 25, SIGN_DX = 550;
constexpr float FAIL_MESSAGE_Y = 120, USED_WINDOW_Y = 200, USED_NAME_Y = 240;
constexpr float MESSAGE_WINDOW_Y = 192;

// Page, column and row are left alone, so the grid cursor returns to the cell that was just
// chosen.
void toUseList(ItemMenuWork* w) { w->state = pickItemToUse; }

// Takes any number: a negative or too large slot gives null, so callers can pass a computed slot
// unchecked.
const InventorySlot* inventoryAt(int32_t slot) {
  return slot >= 0 && slot < INVENTORY_SIZE ? &g_inventory[slot] : nullptr;
}

// The record of the item held in a slot, or null for an empty slot (or an
// id outside the table).
const ItemRecord* itemInSlot(int32_t slot) {
  // The count decides whether a slot is filled, whatever id it holds.
  const InventorySlot* s = inventoryAt(slot);
  return s && s->count > 0 ? itemRecordOf(s->itemId) : nullptr;
}

bool isEquipment(const ItemRecord& item) {
  return item.category == ITEM_WEAPON || item.category == ITEM_ARMOUR;
}

// The copy under the member cursor, or -1 off the list.
int32_t memberIndex(const ItemMenuWork* w) {
  // The cursor counts visible rows, not members: with a scroll of 2 and the cursor on row 1, the
  // member is copy 3.
  const int32_t i = w->memberScroll + w->memberCursor;
  return i >= 0 && i < w->memberCount && i < MENU_MEMBER_MAX ? i : -1;
}

// A yes/no question; on confirm, choice 1 runs `accept`. Either way the
// choice goes back to 0 and the state to `next`.
void askQuestion(ItemMenuWork* w, void (*accept)(ItemMenuWork*), MenuStateFn<ItemMenuWork> next) {
  if (!menuCursorStep(&w->choice, 2)) return;
  // accept runs before the state is set, so a state chosen inside accept would be overwritten by
  // next.
  if (w->choice == 1) accept(w);
  w->choice = 0;
  w->state = next;
}

void discardChosenItem(ItemMenuWork* w) {
  const ItemRecord* item = itemInSlot(w->chosenSlot);
  if (!item) return;
  // Items marked ITEM_KEEP get through the question like any other and are refused only here,
  // after the player has said yes.
  if ((item->useFlags & ITEM_KEEP) == 0) {
    clearInventorySlot(w->chosenSlot);
    return;
  }
  // The window freezes the menu until it closes; its close mode lets the
  // item menu's group run again.
  if (MessageWindowWork* window = openMessageWindow(MESSAGE_WINDOW_Y, MESSAGE_CLOSE_ITEM_MENU,
                                                    MESSAGE_FRAME_MENU, MESSAGE_TINT_OPAQUE))
    queueMessageLine(window, keptItemLine(*item));
  // Played whether or not the message window could be opened.
  requestSound(SOUND_FAIL, 0);
}

// The unused parameter gives it the signature askQuestion expects.
void sortAll(ItemMenuWork*) { sortInventory(); }

void useConsumableOnMember(ItemMenuWork* w, CharacterRecord& member) {
  requestSound(SOUND_PUYO, 0);
  // The effect goes by the id stored at the confirm, not by the slot, and changes the menu's copy
  // of the member; the party's own record follows at the write-back.
  applyItemEffect(member, w->chosenItem);
  consumeInventoryItem(w->chosenSlot);
  w->messageTimer = MENU_MESSAGE_FRAMES;
  w->state = waitItemMessage;
}

void equipFromItemMenu(ItemMenuWork* w, CharacterRecord& member) {
  const int32_t result = equipItem(member, w->chosenItem);
  if (result == EQUIP_DONE) {
    requestSound(SOUND_KACHI, 0);
    // The member holds it now; the former item is already in the inventory.
    consumeInventoryItem(w->chosenSlot);
    w->messageTimer = MENU_MESSAGE_FRAMES;
    w->state = waitItemMessage;
    return;
  }
  requestSound(SOUND_FAIL, 0);
  // Kept for drawItemMenu, which shows the full-inventory refusal for EQUIP_NO_ROOM and the unfit
  // one for any other result. Nothing is consumed on this path.
  w->equipResult = result;
  w->state = waitEquipFailMessage;
}

void closeItemMenu(ItemMenuWork* w) {
  // Comes before the parent menu opens, so that the parent finds the records with this menu's
  // changes in them.
  writeBackMembers(w->members, w->source);
  reopenParentMenu(w->source);
}

// --- Drawing

void drawHeader(const ItemMenuWork* w) {
  drawUiImage(0, 0, HEADER_PANEL);
  drawUiImage(TITLE_X, TITLE_Y, HEADER_TITLE);
  drawUiImage(SECOND_X, TITLE_Y, HEADER_SECOND);
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) {
    drawUiImage(TAB_X[i], TABS_Y, COMMAND_TABS[i]);
    if (i == w->commandCursor) drawUiImage(TAB_X[i] - TAB_CURSOR_DX, TABS_Y, MENU_CURSOR_RECT);
  }
  drawUiImage(SECOND_PANEL_X, 0, HEADER_PANEL);
}

void drawItemInfoLine(float x, float y, const ItemRecord& item) {
  drawRecordRect(x, y, item.descriptionRect);
  // Only weapons and armour have a power line; other categories show their description alone.
  const float* label = item.category == ITEM_WEAPON   ? WEAPON_POWER_LABEL
                       : item.category == ITEM_ARMOUR ? ARMOUR_POWER_LABEL
                                                      : nullptr;
  if (!label) return;
  drawUiImage(x, y + INFO_LABEL_DY, label);
  drawNumber(x + INFO_POWER_DX, y + INFO_POWER_DY, item.power);
}

// The cursor also stays during the discard question and the member choice, to mark the item they
// are about. The same test governs the info line in the header.
bool showsGridCursor(MenuStateFn<ItemMenuWork> s) {
  return s == pickItemToUse || s == pickItemToDiscard || s == confirmDiscardItem ||
         s == pickItemTargetMember;
}

void drawInventoryPage(const ItemMenuWork* w, float y) {
  drawUiImage(0, y, PAGE_BACKGROUND);
  const bool cursorShown = showsGridCursor(w->state);
  for (int32_t row = 0; row < ITEM_GRID_ROWS; ++row) {
    for (int32_t column = 0; column < ITEM_GRID_COLUMNS; ++column) {
      const float x = CELL_X + CELL_DX * static_cast<float>(column);
      const float cy = CELL_Y + CELL_DY * static_cast<float>(row);
      const int32_t slot = itemGridSlot(w->page, column, row);
      const ItemRecord* item = itemInSlot(slot);
      if (item) {
        // A bright name is one that pickItemToUse accepts: both look at ITEM_USE_MENU. A dimmed
        // item can still be discarded.
        const uint32_t tint = (item->useFlags & ITEM_USE_MENU) ? WHITE : DIMMED;
        drawRecordRect(x, cy, item->nameRect, tint);
        // The direct index is in range because itemInSlot gave a record, which it does only for a
        // slot inside the inventory.
        drawNumberColoured(x + COUNT_DX, cy, g_inventory[slot].count, tint);
      } else {
        drawUiImage(x, cy, EMPTY_SLOT);
      }
      // From here on only the cell under the cursor is handled, so the info line is drawn once at
      // most, and not for an empty cell.
      if (!cursorShown || column != w->column || row != w->row) continue;
      drawUiImage(x - CELL_CURSOR_DX, cy, MENU_CURSOR_RECT);
      if (item) drawItemInfoLine(INFO_X, INFO_Y, *item);
    }
  }
  // Pages count from 0 inside and from 1 on screen.
  drawSmallNumber(PAGE_NUMBER_X, y + PAGE_COUNTER_DY, w->page + 1);
  drawTintedFrame(PAGE_SLASH_X, y + PAGE_COUNTER_DY, PAGE_SLASH, UI_SHEET_SIZE, UI_SHEET_SIZE,
                  WHITE, g_uiAtlas);
  drawSmallNumber(PAGE_COUNT_X, y + PAGE_COUNTER_DY, w->pageCount);
}

// Null means no sign. The non-weapon images can stand for armour without a further test, because
// compareEquipment gives SIGN_NONE for every other category.
const float* signImage(CompareSign sign, const ItemRecord& item) {
  const bool weapon = item.category == ITEM_WEAPON;
  switch (sign) {
    case SIGN_CANNOT_EQUIP: return SIGN_CANNOT;
    case SIGN_SAME: return SIGN_EQUAL;
    case SIGN_HIGHER: return weapon ? SIGN_HIGHER_WEAPON : SIGN_HIGHER_ARMOUR;
    case SIGN_LOWER: return weapon ? SIGN_LOWER_WEAPON : SIGN_LOWER_ARMOUR;
    default: return nullptr;
  }
}

void drawItemTargetList(const ItemMenuWork* w, float x, float y) {
  drawMemberPanel(x, y, w->members, w->memberCount, w->memberScroll, w->memberCursor);
  drawMenuCursor(x + LIST_CURSOR_DX, y + LIST_ROW_DY, LIST_ROW_SPACING, w->memberCursor);
  // Looked up by id and not by slot: the list is still drawn during waitItemMessage, when the last
  // copy may already have left the slot.
  const ItemRecord* item = itemRecordOf(w->chosenItem);
  const int32_t member = memberIndex(w);
  if (!item || member < 0) return;
  // Compares with the menu's copy of the member. After a successful equip that copy already wears
  // the item, so the sign turns to equal while the message state lasts.
  if (const float* sign = signImage(compareEquipment(*item, w->members[member]), *item))
    drawUiImage(x + SIGN_DX,
                y + LIST_ROW_DY + LIST_ROW_SPACING * static_cast<float>(w->memberCursor), sign);
}

void drawItemUsedMessage(const ItemMenuWork* w) {
  const float wx = drawImageCentredX(USED_WINDOW, USED_WINDOW_Y, UI_SHEET_SIZE, UI_SHEET_SIZE,
                                     WHITE, g_uiAtlas);
  const ItemRecord* item = itemRecordOf(w->chosenItem);
  // Without a record the name counts as 0 wide and the suffix is centred alone.
  const float nameWidth = item ? item->nameRect.right - item->nameRect.left : 0.0f;
  const float windowWidth = USED_WINDOW[2] - USED_WINDOW[0];
  const float suffixWidth = USED_SUFFIX[2] - USED_SUFFIX[0];
  // Name and suffix are centred as one piece: in the 512 wide window a name of 100 with the suffix
  // of 110 starts (512 - 210) / 2 = 151 from the window's left edge.
  const float x = wx + roundHalfAway((windowWidth - (nameWidth + suffixWidth)) / 2.0f);
  if (item) drawRecordRect(x, USED_NAME_Y, item->nameRect);
  drawUiImage(x + nameWidth, USED_NAME_Y, USED_SUFFIX);
}

}  // namespace

// Cells run along the row first, then down, then on to the next page: on page 0, column 1 of row 0
// is slot 1, and page 1 starts at slot PAGE_CELLS.
int32_t itemGridSlot(int32_t page, int32_t column, int32_t row) {
  return page * PAGE_CELLS + column + ITEM_GRID_COLUMNS * row;
}

int openItemMenu(uint32_t source) {
  return openMemberMenu<ItemMenuWork>(SLOT_ITEM_MENU, GROUP_ITEM_MENU, updateItemMenu,
                                      drawItemMenu, source, [](ItemMenuWork* w) {
                                        w->pageCount = ITEM_PAGE_COUNT;
                                        w->chosenItem = ITEM_NONE;
                                        w->state = enterItemCommands;
                                      });
}

ItemMenuWork* itemMenuWork() { return liveMenuWork<ItemMenuWork>(SLOT_ITEM_MENU, GROUP_ITEM_MENU); }

// Handles one key per call, the first that matches in the order below. Gives 1 on confirm, -1 on
// Escape and 0 otherwise; chosenSlot and chosenItem change only on confirm, so they keep the last
// choice while the cursor moves.
int32_t moveItemGridCursor(ItemMenuWork* w) {
  // A page count of 0 is treated as 1, so wrapAround is not given an empty range.
  const int32_t pages = std::max(w->pageCount, 1);
  int32_t result = 0;
  if (keyPressed(KEY_RIGHT)) {
    if (++w->column > ITEM_GRID_COLUMNS - 1) {
      w->column = 0;
      w->page = wrapAround(w->page + 1, pages);
    }
  } else if (keyPressed(KEY_LEFT)) {
    // Both page turns land on the first column.
    if (--w->column < 0) {
      w->column = 0;
      // From page 0 this asks for page -1, which wraps to the last page.
      w->page = wrapAround(w->page - 1, pages);
    }
  } else if (keyPressed(KEY_DOWN)) {
    // Up and down wrap within the page; only left and right turn pages.
    w->row = wrapAround(w->row + 1, ITEM_GRID_ROWS);
  } else if (keyPressed(KEY_UP)) {
    w->row = wrapAround(w->row - 1, ITEM_GRID_ROWS);
  } else if (confirmKeyPressed()) {
    w->chosenSlot = itemGridSlot(w->page, w->column, w->row);
    const InventorySlot* s = inventoryAt(w->chosenSlot);
    // The id is stored even for an empty or dimmed cell, so a caller must check the slot with
    // itemInSlot before acting on a 1.
    w->chosenItem = s ? s->itemId : ITEM_NONE;
    result = 1;
  } else if (keyPressed(KEY_ESCAPE)) {
    result = -1;
  } else {
    // Leaves before the sound, which is meant for handled keys only.
    return 0;
  }
  requestSound(SOUND_PUYO, 0);
  return result;
}

void enterItemCommands(ItemMenuWork* w) {
  // Runs only when the menu opens. Escape from a grid goes straight to chooseItemCommand, so the
  // tab the player came from stays selected.
  w->commandCursor = ITEM_COMMAND_USE;
  w->state = chooseItemCommand;
}

void chooseItemCommand(ItemMenuWork* w) {
  if (keyPressed(KEY_ESCAPE)) {
    // Only marks the menu as finished; writing the members back and reopening the parent is the
    // work of closeItemMenu.
    w->open = 0;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_RIGHT) || keyPressed(KEY_DOWN)) {
    w->commandCursor = wrapAround(w->commandCursor + 1, COMMAND_COUNT);
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_UP)) {
    w->commandCursor = wrapAround(w->commandCursor - 1, COMMAND_COUNT);
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    // Sort goes through enterSortConfirm, which resets the choice; the two grids need no such
    // step.
    w->state = w->commandCursor == ITEM_COMMAND_USE       ? pickItemToUse
               : w->commandCursor == ITEM_COMMAND_DISCARD ? pickItemToDiscard
                                                          : enterSortConfirm;
  }
}

void pickItemToUse(ItemMenuWork* w) {
  const int32_t r = moveItemGridCursor(w);
  if (r == -1) {
    w->state = chooseItemCommand;
    return;
  }
  if (r != 1) return;
  // An empty cell and the key items do nothing beyond the confirm sound.
  const ItemRecord* item = itemInSlot(w->chosenSlot);
  if (!item || (item->useFlags & ITEM_USE_MENU) == 0) return;
  // Special items act on no member, so they get a yes/no question instead of the member list.
  if (item->category == ITEM_SPECIAL) {
    w->choice = 0;
    w->state = confirmSpecialItemUse;
    return;
  }
  // The list starts at the top for each item, whichever member was chosen last.
  w->memberCursor = 0;
  w->memberScroll = 0;
  w->state = pickItemTargetMember;
}

void confirmSpecialItemUse(ItemMenuWork* w) {
  if (!menuCursorStep(&w->choice, 2)) return;
  // Yes does not apply the item yet: finishSpecialItemUse first shows its message and waits for a
  // key.
  w->state = w->choice == 1 ? finishSpecialItemUse : pickItemToUse;
}

// Until a key is pressed this only keeps the message up; the item is consumed and takes effect
// after that.
void finishSpecialItemUse(ItemMenuWork* w) {
  if (!menuMessageKeyPressed()) return;
  // Killing the group frees this work area: take what the rest needs first.
  const int32_t slot = w->chosenSlot;
  const uint32_t itemId = w->chosenItem;
  // closeItemMenu does not run on this path, so without this line the healing and equipping done
  // earlier in the same visit would be lost with the copies.
  writeBackMembers(w->members, w->source);
  killTaskGroup(GROUP_ITEM_MENU);  // no parent menu reopens
  consumeInventoryItem(slot);
  applySpecialItemEffect(itemId);
  // With no parent menu left open, the field has to be set running again here.
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
}

// Takes the id alone because the caller's work area is gone by now. Only WARD_ITEM has an effect,
// and the power in its record is what the ward is started with.
void applySpecialItemEffect(uint32_t itemId) {
  const ItemRecord* item = itemRecordOf(itemId);
  if (itemId != WARD_ITEM || !item) return;
  requestSound(SOUND_AMULET, 0);
  startEncounterWard(item->power);
}

void pickItemTargetMember(ItemMenuWork* w) {
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    toUseList(w);
  } else if (keyPressed(KEY_RIGHT) || keyPressed(KEY_DOWN)) {
    requestSound(SOUND_PUYO, 0);
    // The list has one axis, so right acts as down and left as up.
    moveListCursorDown(&w->memberScroll, &w->memberCursor, MENU_VISIBLE_ROWS, w->memberCount);
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_UP)) {
    requestSound(SOUND_PUYO, 0);
    moveListCursorUp(&w->memberScroll, &w->memberCursor, MENU_VISIBLE_ROWS, w->memberCount);
  } else if (confirmKeyPressed()) {
    const int32_t member = memberIndex(w);
    // With no member under the cursor the confirm is ignored, without a sound.
    if (member >= 0) applyItemToMember(w, w->members[member]);
  }
}

// Only picks the helper by category; sound, consumption and the next state are left to the helper.
// The member must be one of the menu's copies, so that the write-back carries the change.
void applyItemToMember(ItemMenuWork* w, CharacterRecord& member) {
  const ItemRecord* item = itemRecordOf(w->chosenItem);
  if (!item) return;
  if (item->category == ITEM_CONSUMABLE)
    useConsumableOnMember(w, member);
  else if (isEquipment(*item))
    equipFromItemMenu(w, member);
  // Any other category: nothing, the member panel stays.
}

void waitItemMessage(ItemMenuWork* w) {
  // This message runs on the timer set by the use or equip step, while a refused equip waits for a
  // key instead.
  if (tickMenuMessage(&w->messageTimer)) toUseList(w);
}

void waitEquipFailMessage(ItemMenuWork* w) {
  if (menuMessageKeyPressed()) toUseList(w);
}

void pickItemToDiscard(ItemMenuWork* w) {
  const int32_t r = moveItemGridCursor(w);
  if (r == -1) {
    w->state = chooseItemCommand;
  } else if (r == 1 && itemInSlot(w->chosenSlot)) {
    w->choice = 0;
    w->state = confirmDiscardItem;
  }
}

// Both answers lead back to the grid, where further items can be discarded; the sort question
// returns to the commands instead.
void confirmDiscardItem(ItemMenuWork* w) { askQuestion(w, discardChosenItem, pickItemToDiscard); }

void enterSortConfirm(ItemMenuWork* w) {
  // Puts the cursor on the first answer before confirmSortInventory reads a key, so that sorting
  // takes a deliberate move to choice 1.
  w->choice = 0;
  w->state = confirmSortInventory;
}

void confirmSortInventory(ItemMenuWork* w) { askQuestion(w, sortAll, chooseItemCommand); }

GlyphLine keptItemLine(const ItemRecord& item) {
  GlyphLine line{};
  appendGlyphs(&line, item.nameGlyphs);  // stops after ten codes without an end code
  // The suffix follows the name directly: four name codes make a line of 11, and the limit of ten
  // keeps the whole line to 17 at most.
  appendGlyphs(&line, KEPT_ITEM_TEXT);
  return line;
}

CompareSign compareEquipment(const ItemRecord& item, const CharacterRecord& member) {
  if (!isEquipment(item)) return SIGN_NONE;
  // One shared bit is enough: masks 6 and 2 share bit 1 and fit, 4 and 3 share none. Tested before
  // the worn item, so an unfit item is marked even for a member who wears nothing.
  if ((item.equipMask & member.equipMask) == 0) return SIGN_CANNOT_EQUIP;
  const ItemRecord* worn =
      itemRecordOf(item.category == ITEM_WEAPON ? member.weaponId : member.armourId);
  if (!worn) return SIGN_NONE;  // nothing worn (ITEM_NONE): nothing to compare with
  if (item.power == worn->power) return SIGN_SAME;
  // The sign is seen from the new item: power 12 against a worn 9 gives SIGN_HIGHER.
  return item.power > worn->power ? SIGN_HIGHER : SIGN_LOWER;
}

void updateItemMenu(TaskSlot* slot) { updateMenuTask<ItemMenuWork>(slot, closeItemMenu); }

void drawItemMenu(TaskSlot* slot) {
  const ItemMenuWork* w = taskWork<ItemMenuWork>(slot);
  const MenuStateFn<ItemMenuWork> s = w->state;
  drawCampBackdrop();
  drawHeader(w);
  // Backdrop, header and page are drawn in every state, and first, so that the question, list or
  // message lies on top of them.
  drawInventoryPage(w, PAGE_Y);
  if (s == confirmDiscardItem) {
    drawMenuQuestion(QUESTION_FRAME, DISCARD_TITLE, w->choice);
  } else if (s == confirmSortInventory) {
    // Sorting reuses the discard question's frame; only the title tells the two apart.
    drawMenuQuestion(QUESTION_FRAME, SORT_TITLE, w->choice);
  } else if (s == pickItemTargetMember || s == waitItemMessage) {
    drawItemTargetList(w, TARGET_LIST_X, TARGET_LIST_Y);
  } else if (s == waitEquipFailMessage) {
    drawMenuMessage(w->equipResult == EQUIP_NO_ROOM ? REFUSAL_FULL : REFUSAL_UNFIT,
                    FAIL_MESSAGE_Y);
  } else if (s == confirmSpecialItemUse) {
    drawMenuQuestion(SPECIAL_FRAME, SPECIAL_TITLE, w->choice);
  } else if (s == finishSpecialItemUse) {
    drawItemUsedMessage(w);
  }
}
