/*
 * Lets a unit pick an item from the paged inventory grid, aim it and use it, as a chain of unit
 * states that each set the next one. Confirming a cell stores its slot and item id in g_itemMenu,
 * and the later states read them from there, so both must stay unchanged until the item is
 * consumed. Targets are gathered and chosen through the shared target cursor of the command menu.
 * The draw functions read the same menu data and change none of it.
 */
#include "battle/battle_items.h"

#include "battle/approach.h"
#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/popups.h"
#include "battle/spell_visuals.h"
#include "battle/state_views.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/inventory.h"

BattleItemMenu g_itemMenu;

namespace {

constexpr uint32_t TRANSLUCENT = 0x64FFFFFF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float PANEL_FRAME[4] = {0, 739, 640, 855};
constexpr float DESCRIPTION_FRAME[4] = {0, 857, 640, 889};
constexpr float EMPTY_SLOT[4] = {514, 543, 663, 563};
constexpr float PAGE_SEPARATOR[4] = {759, 29, 766, 41};
constexpr float CELL_DX = 20, CELL_DY = 20, COLUMN_STEP = 315, ROW_STEP = 22;
constexpr float COUNT_DX = 180, ARROW_DX = 14, DESCRIPTION_DY = 34;
constexpr float DESCRIPTION_WIDTH = 640, DESCRIPTION_HEIGHT = 32;

// The item of a slot when it is one of the table, else null (an empty
// slot, or an id from a save that names no item).
const ItemRecord* itemInSlot(int32_t slot) {
  if (slot < 0 || slot >= INVENTORY_SIZE) return nullptr;
  const uint32_t id = g_inventory[slot].itemId;
  return id < ITEM_COUNT ? &g_itemTable[id] : nullptr;
}


ImageRect rectOf(const TexelRect& r) { return imageRectOf(r); }

void drawItemTargetState(const BattleUnit* unit) {
  drawTargetChoice(unit);
  drawBattleItemMenu(unit);
}

}  // namespace

int32_t stepPagedGrid(PagedGridCursor* c, int32_t columns, int32_t rows) {
  // A page count of zero or less is treated as one page, so the wraps below stay on page 0.
  const int32_t pages = c->pageCount > 0 ? c->pageCount : 1;
  int32_t result = 0;
  if (keyPressed(KEY_RIGHT)) {
    // With two columns and ten pages, Right from column 1 of page 9 lands on column 0 of page 0.
    if (++c->column > columns - 1) {
      c->column = 0;
      c->page = c->page + 1 > pages - 1 ? 0 : c->page + 1;
    }
  } else if (keyPressed(KEY_LEFT)) {
    // Left from column 0 of page 0 goes to page 9, again on column 0 and not on the last column.
    if (--c->column < 0) {
      c->column = 0;
      c->page = c->page - 1 < 0 ? pages - 1 : c->page - 1;
    }
  } else if (keyPressed(KEY_DOWN)) {
    c->row = c->row + 1 > rows - 1 ? 0 : c->row + 1;
  } else if (keyPressed(KEY_UP)) {
    c->row = c->row - 1 < 0 ? rows - 1 : c->row - 1;
  } else if (confirmKeyPressed()) {
    result = 1;
  } else if (keyPressed(KEY_ESCAPE)) {
    result = -1;
  } else {
    // Returning here keeps the sound below for calls in which a key was handled.
    return 0;
  }
  requestSound(SOUND_PUYO, 0);
  return result;
}

// Slots run along a row, then down the rows, then on to the next page: column 1, row 2, page 3 is
// 1 + 24 + 4 = slot 29.
int32_t battleItemGridSlot(int32_t column, int32_t row, int32_t page) {
  return column + page * ITEM_GRID_COLUMNS * ITEM_GRID_ROWS + row * ITEM_GRID_COLUMNS;
}

uint32_t isBattleUsableItem(uint32_t itemId) {
  if (itemId >= ITEM_COUNT) return 0;
  const ItemRecord& item = g_itemTable[itemId];
  return (item.useFlags & ITEM_USE_BATTLE) &&
                 (item.category == ITEM_CONSUMABLE || item.category == ITEM_HOSTILE)
             ? 1
             : 0;
}

void openBattleItemMenu(BattleUnit* unit) {
  // Each opening starts again at the first cell of the first page with nothing chosen. Returning
  // from target choice skips this state, so the cursor keeps its place then.
  g_itemMenu = BattleItemMenu{PagedGridCursor{0, 0, 0, ITEM_GRID_PAGES}, 0, ITEM_NONE};
  unit->state = runBattleItemMenu;
}

void runBattleItemMenu(BattleUnit* unit) {
  const int32_t r = handleItemMenuKeys(&g_itemMenu);
  if (r == 1) {
    selectItemTargets(unit);
  } else if (r == -1) {
    unit->yesNoCursor = 0;
    unit->state = runCommandMenu;
  }
}

int32_t handleItemMenuKeys(BattleItemMenu* menu) {
  const int32_t r = stepPagedGrid(&menu->cursor, ITEM_GRID_COLUMNS, ITEM_GRID_ROWS);
  if (r == 1) {
    const PagedGridCursor& c = menu->cursor;
    // Slot and id are recorded together at the moment of confirming: the id decides targets and
    // effect, the slot tells which stack loses an item.
    menu->chosenSlot = battleItemGridSlot(c.column, c.row, c.page);
    menu->chosenId = menu->chosenSlot >= 0 && menu->chosenSlot < INVENTORY_SIZE
                         ? g_inventory[menu->chosenSlot].itemId
                         : ITEM_NONE;
  }
  return r;
}

// An id outside the item table (from a save) is refused like an empty slot.
void selectItemTargets(BattleUnit* unit) {
  // Returning without a state change leaves the unit in the item menu, so another cell can be
  // chosen.
  if (!isBattleUsableItem(g_itemMenu.chosenId)) return;
  g_targetCursor.index = 0;
  const uint32_t side =
      g_itemTable[g_itemMenu.chosenId].category == ITEM_CONSUMABLE ? SIDE_PARTY : SIDE_MONSTERS;
  // Collecting also fills the unit's candidate list and preselects its first entry; the cursor
  // index was reset above to match. With no candidates the menu state simply stays.
  const int32_t count = collectTargetsOfSide(unit, side);
  g_targetCursor.count = count;
  if (count > 0) unit->state = chooseItemTarget;
}

void chooseItemTarget(BattleUnit* unit) {
  // Escape goes back to the running menu, not to its opening state.
  runTargetCursor(unit, runBattleItemMenu, confirmItemTarget);
}

void confirmItemTarget(BattleUnit* unit) { unit->state = useBattleItem; }

void useBattleItem(BattleUnit* unit) {
  applyBattleItem(unit, g_itemMenu.chosenId);
  unit->state = endTurnAfterItemEffect;
  const BattleUnit* t = unit->target;
  // A unit using an item on itself keeps its heading, since there is no direction from a point to
  // itself.
  if (t && t != unit)
    unit->heading = bearingDegrees(unit->position.x, unit->position.z, t->position.x, t->position.z);
  // Consumed last, after the effect has been applied with the id stored at confirmation.
  consumeInventoryItem(g_itemMenu.chosenSlot);
}

void applyBattleItem(BattleUnit* unit, uint32_t itemId) {
  BattleUnit* t = unit->target;
  if (!t || itemId >= ITEM_COUNT) return;
  // The pop-up shows the table's power value; the heal functions receive the item id and work on
  // the target's record themselves.
  const float power = static_cast<float>(g_itemTable[itemId].power);
  switch (itemId) {
    case 0:
    case 1:
      spawnTargetSparkle(unit);
      healHpByItem(t->record, itemId);
      showDamageNumber(t->position, power, DIGIT_SET_RECOVERY);
      break;
    case 2:
    case 3:
      spawnTargetSparkle(unit);
      healMpByItem(t->record, itemId);
      showDamageNumber(t->position, power, DIGIT_SET_RECOVERY);
      break;
    case 4:
      spawnTargetSparkle(unit);
      curePoisonByItem(t->record);
      showRisingLabel(t->position, POISON_CURED_LABEL[0], POISON_CURED_LABEL[1],
                      POISON_CURED_LABEL[2], POISON_CURED_LABEL[3]);
      break;
    case 5:
      spawnTargetSparkle(unit);
      cureParalysisByItem(t->record);
      showRisingLabel(t->position, PARALYSIS_CURED_LABEL[0], PARALYSIS_CURED_LABEL[1],
                      PARALYSIS_CURED_LABEL[2], PARALYSIS_CURED_LABEL[3]);
      break;
    default:
      break;
  }
}

void endTurnAfterItemEffect(BattleUnit* unit) {
  // The turn is held in this state until the sparkle and pop-up effects are over.
  if (areBattleEffectsActive()) return;
  unit->state = finishUnitAction;
}

void drawBattleItemMenu(const BattleUnit*) { drawItemList(&g_itemMenu, ITEM_PANEL_X, ITEM_PANEL_Y); }

void drawItemList(const BattleItemMenu* menu, float x, float y) {
  const PagedGridCursor& c = menu->cursor;
  drawTranslucentFrame(x, y, PANEL_FRAME);
  for (int32_t r = 0; r < ITEM_GRID_ROWS; ++r)
    for (int32_t col = 0; col < ITEM_GRID_COLUMNS; ++col) {
      const float cx = x + CELL_DX + COLUMN_STEP * static_cast<float>(col);
      // With the panel at (0, 346), column 1 of row 2 is drawn at x 0 + 20 + 315 = 335 and y 346 +
      // 20 + 44 = 410.
      const float cy = y + CELL_DY + ROW_STEP * static_cast<float>(r);
      const int32_t slot = battleItemGridSlot(col, r, c.page);
      const bool inRange = slot >= 0 && slot < INVENTORY_SIZE;
      const ItemRecord* item = itemInSlot(slot);
      if (item) {
        // Only the battle flag decides the shade here; the category is checked as well when the
        // item is chosen.
        const uint32_t colour = item->useFlags & ITEM_USE_BATTLE ? WHITE : TRANSLUCENT;
        drawImage(cx, cy, rectOf(item->nameRect).v, UI_SHEET_SIZE, UI_SHEET_SIZE, colour, g_uiAtlas);
        // An id that is neither in the table nor ITEM_NONE draws neither an item nor the
        // empty-slot image.
        drawNumberColoured(cx + COUNT_DX, cy, g_inventory[slot].count, colour);
      } else if (inRange && g_inventory[slot].itemId == ITEM_NONE) {
        drawUiImage(cx, cy, EMPTY_SLOT);
      }
      if (col == c.column && r == c.row) {
        drawUiImage(cx - ARROW_DX, cy, MENU_CURSOR_RECT);
        drawItemDescription(menu, 0, y - DESCRIPTION_DY);
      }
    }
  // Pages count from 0 internally, so one is added for display.
  drawSmallNumber(x + 6, y + 2, c.page + 1);
  drawTintedFrame(x + 30, y + 2, PAGE_SEPARATOR, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  drawSmallNumber(x + 54, y + 2, c.pageCount);
}

void drawItemDescription(const BattleItemMenu* menu, float x, float y) {
  drawTranslucentFrame(x, y, DESCRIPTION_FRAME);
  const PagedGridCursor& c = menu->cursor;
  const ItemRecord* item = itemInSlot(battleItemGridSlot(c.column, c.row, c.page));
  if (!item) return;
  const ImageRect d = rectOf(item->descriptionRect);
  // The rectangle holds left, top, right and bottom, so these differences give the text's size for
  // centring it in the 640 by 32 box.
  const float w = d.v[2] - d.v[0], h = d.v[3] - d.v[1];
  drawUiImage(x + (DESCRIPTION_WIDTH - w) / 2.0f, y + (DESCRIPTION_HEIGHT - h) / 2.0f, d.v);
}

void registerItemCommand() {
  g_commandStarts[COMMAND_ITEM] = [](BattleUnit* unit) { unit->state = openBattleItemMenu; };
  // Each state of the chain needs its own row: the two menu states share one drawer, target choice
  // adds the candidate display, and the remaining states have no drawer of their own.
  constexpr uint32_t MENU = VIEW_OVERLAYS | VIEW_CHOOSING;
  registerUnitStateView(openBattleItemMenu, MENU, drawBattleItemMenu);
  registerUnitStateView(runBattleItemMenu, MENU, drawBattleItemMenu);
  registerUnitStateView(chooseItemTarget, MENU | VIEW_ZOOM, drawItemTargetState);
  registerUnitStateView(confirmItemTarget, VIEW_ZOOM, nullptr);
  registerUnitStateView(useBattleItem, VIEW_ZOOM, nullptr);
  registerUnitStateView(endTurnAfterItemEffect, VIEW_ZOOM, nullptr);
}
