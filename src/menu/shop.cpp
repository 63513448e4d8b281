/*
 * Runs a shop as a task whose state pointer walks from a top menu into buying or selling, each
 * with a list, a quantity and a yes/no step. openShop reads the goods from the event script and
 * fills the work block, which the states and the drawing then share. Prices go through priceOf,
 * and the final checks wait for buyItem and sellItem, which change the inventory and the gold.
 * Closing just clears open; updateShop then frees the slot, and waitShopClosed lets the script go
 * on once the task group is gone.
 */
#include "menu/shop.h"

#include <algorithm>
#include <limits>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_text.h"
#include "render/digits.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/clamped.h"
#include "state/inventory.h"
#include "state/party.h"
#include "state/records.h"

namespace {

constexpr uint32_t OP_SHOP = 13;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float MESSAGE_Y = 192;

constexpr auto NO_MONEY_TEXT = glyphs::codesOf(U"Gが　たりない");
constexpr auto NO_ROOM_TEXT = glyphs::codesOf(U"もう　もてない");
constexpr auto NO_SALE_TEXT = glyphs::codesOf(U"は　かいとれない。");
static_assert(NO_MONEY_TEXT.size() == 7 && NO_ROOM_TEXT.size() == 7 && NO_SALE_TEXT.size() == 9);

constexpr float MENU_FRAME[4] = {767, 311, 897, 430};
constexpr float TOP_TITLE[4] = {468, 1562, 565, 1580};
constexpr float TOP_OPTIONS[3][4] = {
    {683, 991, 743, 1010}, {600, 1094, 634, 1113}, {656, 1093, 694, 1113}};
constexpr uint32_t OPTION_IDS[3] = {0, 1, 2};
constexpr float LIST_PANEL[4] = {642, 1707, 932, 2047};
constexpr float ITEM_PANEL[4] = {341, 945, 661, 1024};
constexpr float CURSOR_ARROW[4] = {228, 620, 239, 641};
constexpr float PAGE_ARROW_LEFT[4] = {347, 620, 358, 641};
constexpr float BUY_HEADING[4] = {627, 891, 817, 916};
constexpr float SELL_HEADING[4] = {627, 918, 816, 943};
constexpr float EMPTY_ENTRY[4] = {423, 1476, 575, 1494};
constexpr float PAGE_SLASH[4] = {759, 29, 766, 41};
constexpr float WEAPON_LABEL[4] = {708, 469, 748, 489};
constexpr float ARMOUR_LABEL[4] = {685, 447, 745, 467};
constexpr float GOLD_FRAME[4] = {589, 1117, 743, 1142};
constexpr float GOLD_LABEL[4] = {580, 1071, 640, 1091};
constexpr float QUANTITY_WINDOW[4] = {642, 1551, 831, 1651};
constexpr float BUY_TITLE[4] = {663, 945, 826, 965};
constexpr float SELL_TITLE[4] = {663, 968, 827, 988};
constexpr float QUANTITY_LABEL[4] = {580, 1026, 621, 1046};
constexpr float TOTAL_LABEL[4] = {623, 1026, 684, 1046};
constexpr float BUY_CONFIRM_TITLE[4] = {580, 1095, 634, 1113};
constexpr float SELL_CONFIRM_TITLE[4] = {636, 1093, 694, 1113};
constexpr float ANSWER_RECTS[2][4] = {{241, 620, 299, 639}, {301, 620, 340, 638}};
constexpr uint32_t ANSWER_IDS[2] = {0, 1};


// The item's record, or null for an id outside the table.
const ItemRecord* shopItem(uint32_t id) { return id < ITEM_COUNT ? &g_itemTable[id] : nullptr; }

// Price of a quantity (halved for a sale), worked in 64 bits and held to
// what the 32-bit total can show.
int32_t priceOf(uint32_t id, int32_t quantity, bool sale) {
  // An unknown id costs 0, so callers can show a total without checking the id first.
  const ItemRecord* item = shopItem(id);
  if (!item) return 0;
  int64_t total = static_cast<int64_t>(item->price) * quantity;
  // Halved after multiplying, so a half is lost at most once: three items at 15 sell for 45 / 2 =
  // 22, not 3 * 7 = 21.
  if (sale) total /= 2;
  // A price of 30,000,000 times 99 is 2,970,000,000, beyond 32 bits; it comes back as
  // 2,147,483,647.
  return clampToRange(total, 0, std::numeric_limits<int32_t>::max());
}

// Gives ITEM_NONE when the cursor is on no listed item, as with an empty list.
uint32_t listedId(const ShopWork* work) {
  const int32_t i = work->listCursor;
  return i >= 0 && i < work->itemCount && i < SHOP_ITEM_MAX ? work->itemIds[i] : ITEM_NONE;
}

// The inventory entry under the sell cursor, or null off the inventory.
InventorySlot* sellEntry(const ShopWork* work) {
  // Pages lie end to end in the inventory: page 2, row 3 is entry 23.
  const int32_t i = work->sellPage * SHOP_PAGE_ROWS + work->listCursor;
  return i >= 0 && i < INVENTORY_SIZE ? &g_inventory[i] : nullptr;
}

// Stepping past either end lands on the opposite end: with 12 rows, 11 goes to 0 and 0 goes back
// to 11. A count of zero or less leaves the value alone.
void wrapStep(int32_t* value, int32_t delta, int32_t count) {
  if (count <= 0) return;
  *value += delta;
  if (*value >= count) *value = 0;
  if (*value < 0) *value = count - 1;
}

// Down/Up by 1, Right/Left by 10, within 1..max; one key a frame, each
// with the cursor sound. 1 when Return or Z confirmed.
int stepQuantity(int32_t* quantity, int32_t max) {
  // Stays 0 when confirm is the key that got through, which is how the code below tells it from a
  // step.
  int32_t delta = 0;
  if (keyPressed(KEY_DOWN)) delta = 1;
  else if (keyPressed(KEY_UP)) delta = -1;
  else if (keyPressed(KEY_RIGHT)) delta = 10;
  else if (keyPressed(KEY_LEFT)) delta = -10;
  else if (!confirmKeyPressed()) return 0;
  requestSound(SOUND_PUYO, 0);
  // Steps stop at the limits instead of wrapping: 95 + 10 gives 99 when max is 99, and 5 - 10
  // gives 1. The upper bound is kept at 1 or more because std::clamp needs its bounds in order.
  if (delta == 0) return 1;
  *quantity = std::clamp(*quantity + delta, 1, std::max(max, 1));
  return 0;
}

void refuse(const GlyphLine& line) {
  // The window may fail to open; the line is then dropped, but the fail sound still plays.
  MessageWindowWork* window =
      openMessageWindow(MESSAGE_Y, MESSAGE_CLOSE_SHOP, MESSAGE_FRAME_MENU, MESSAGE_TINT_OPAQUE);
  if (window) queueMessageLine(window, line);
  requestSound(SOUND_FAIL, 0);
}

// Wraps a fixed text in a glyph line for the overload above. offerForSale builds its own line,
// since that one starts with the item's name.
template <size_t N>
void refuse(const std::array<uint32_t, N>& text) {
  GlyphLine line{};
  appendGlyphs(&line, text);
  refuse(line);
}

void drawRect(float x, float y, const TexelRect& r) {
  // A rectangle without width or height, such as a zeroed one, draws nothing.
  if (r.right > r.left && r.bottom > r.top) drawUiRectAt(x, y, r.left, r.top, r.right, r.bottom);
}

void drawGoldWindow(float x, float y) {
  drawUiImage(x, y, GOLD_FRAME);
  drawUiImage(x + 4, y + 2, GOLD_LABEL);
  drawNumber(x + 80, y + 4, g_gold);
}

void drawItemPlate(float x, float y, uint32_t id) {
  const ItemRecord* item = shopItem(id);
  if (!item) return;
  drawRect(x + 8, y + 8, item->descriptionRect);
  const float* label = item->category == ITEM_WEAPON   ? WEAPON_LABEL
                       : item->category == ITEM_ARMOUR ? ARMOUR_LABEL
                                                       : nullptr;
  // Items that are neither weapon nor armour show just their description, with no power.
  if (!label) return;
  drawUiImage(x + 8, y + 38, label);
  drawNumber(x + 108, y + 40, item->power);
}

void drawBuyList(const ShopWork* w) {
  drawUiImage(0, 120, LIST_PANEL);
  drawUiImage(320, 120, ITEM_PANEL);
  for (int32_t i = 0; i < w->itemCount && i < SHOP_ITEM_MAX; ++i) {
    const ItemRecord* item = shopItem(w->itemIds[i]);
    if (!item) continue;
    // Rows are 25 apart, so row 3 is at 128 + 75 = 203.
    const float y = 128 + 25.0f * static_cast<float>(i);
    drawRect(16, y, item->nameRect);
    drawNumber(200, y + 2, item->price);
    if (i != w->listCursor) continue;
    drawUiImage(4, y, CURSOR_ARROW);
    drawItemPlate(320, 120, w->itemIds[i]);
  }
  drawUiImage(0, 68, BUY_HEADING);
  drawGoldWindow(0, 94);
}

void drawSellList(const ShopWork* w) {
  drawUiImage(320, 120, ITEM_PANEL);
  drawUiImage(0, 120, LIST_PANEL);
  drawUiImage(20, 435, PAGE_ARROW_LEFT);
  // The cursor arrow doubles as the right page arrow.
  drawUiImage(259, 435, CURSOR_ARROW);
  for (int32_t r = 0; r < SHOP_PAGE_ROWS; ++r) {
    const int32_t index = w->sellPage * SHOP_PAGE_ROWS + r;
    // Ends the page early if the inventory runs out before its tenth row.
    if (index < 0 || index >= INVENTORY_SIZE) break;
    const InventorySlot& entry = g_inventory[index];
    const ItemRecord* item = shopItem(entry.itemId);
    const float y = 140 + 25.0f * static_cast<float>(r);
    if (item) {
      drawRect(20, y, item->nameRect);
      drawNumberColoured(200, y, entry.count, WHITE);
    } else {
      // Empty entries keep their row, so a row on screen maps straight to an inventory index and
      // the cursor can rest on one.
      drawUiImage(20, y, EMPTY_ENTRY);
    }
    if (r != w->listCursor) continue;
    drawUiImage(6, y, CURSOR_ARROW);
    if (item) drawItemPlate(320, 120, entry.itemId);
  }
  // Pages count from 0 inside and from 1 on screen.
  drawSmallNumber(6, 122, w->sellPage + 1);
  drawTintedFrame(30, 122, PAGE_SLASH, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  drawSmallNumber(54, 122, w->pageCount);
  drawUiImage(0, 68, SELL_HEADING);
  drawGoldWindow(0, 94);
}

void drawQuantityWindow(const ShopWork* w, const float* title) {
  // The labels and numbers are placed from the x returned here, so they move with the window if
  // its width changes.
  const float wx = drawImageCentredX(QUANTITY_WINDOW, 120, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  drawUiImage(wx + 2, 124, title);
  drawUiImage(wx + 2, 149, QUANTITY_LABEL);
  drawNumber(wx + 82, 151, w->quantity);
  drawUiImage(wx + 2, 174, TOTAL_LABEL);
  drawNumber(wx + 82, 176, w->total);
}

void drawYesNo(const ShopWork* w, const float* title) {
  drawMenuWindow(234, 221, static_cast<uint32_t>(w->answer), 2, WHITE, MENU_FRAME, title,
                 ANSWER_RECTS, 2, ANSWER_IDS);
}

// menuCursorStep over two answers; 1 on confirm.
int stepAnswer(ShopWork* work) {
  // The cursor step works on an unsigned value, so the answer is copied out and back. It is stored
  // even without a confirm, because the cursor may have moved.
  uint32_t answer = static_cast<uint32_t>(work->answer);
  const uint32_t confirmed = menuCursorStep(&answer, 2);
  work->answer = static_cast<int32_t>(answer);
  return confirmed ? 1 : 0;
}

}  // namespace

int openShop(EventRunnerWork* runner) {
  const uint8_t* block = getEventText(runner);
  if (!block) return 0;
  const uint32_t listed = readNumber(&runner->readPos, block);
  // The ids wait here until a slot is taken, as the work block does not exist before then.
  uint32_t ids[SHOP_ITEM_MAX] = {};
  int32_t count = 0;
  // Every listed id is read so the script goes on after the list; only
  // ids of the item table, and at most twelve, are kept.
  for (uint32_t i = 0; i < listed && runner->readPos < EVENT_TEXT_BLOCK_SIZE; ++i) {
    // Read before the test below, so a dropped id still moves the read position. The loop also
    // ends at the end of the text block, which bounds a listed count larger than the text.
    const uint32_t id = readNumber(&runner->readPos, block);
    // Dropped ids leave no gap: a known id, an unknown one and another known one fill places 0 and
    // 1.
    if (count < SHOP_ITEM_MAX && shopItem(id)) ids[count++] = id;
  }
  // Taken after the list is read, so even a refused shop leaves the script past its ids.
  TaskSlot* slot = takeTaskSlot(SLOT_SHOP);
  if (!slot) return 0;
  startTask(slot, GROUP_SHOP, updateShop, drawShop);
  ShopWork* w = taskWork<ShopWork>(slot);
  *w = ShopWork{};
  w->open = 1;
  w->pageCount = SHOP_PAGE_COUNT;
  w->rows = SHOP_PAGE_ROWS;
  w->quantity = 1;
  w->itemCount = count;
  std::copy(ids, ids + SHOP_ITEM_MAX, w->itemIds);
  w->state = enterShop;
  return 1;
}

// The result can be ignored: waitShopClosed looks for the task group itself and goes on at once
// when there is none.
void handleShopOp(EventRunnerWork* runner) { openShop(runner); }

void waitShopClosed(EventRunnerWork* runner) {
  if (!taskGroupExists(GROUP_SHOP)) runner->step = interpretStep;
}

void updateShop(TaskSlot* slot) {
  ShopWork* w = taskWork<ShopWork>(slot);
  if (w->state) w->state(w);
  // Checked after the state has run, so a state that clears open frees the slot in the same
  // update.
  if (w->open == 0) slot->inUse = 0;
}

void drawShop(TaskSlot* slot) {
  const ShopWork* w = taskWork<ShopWork>(slot);
  // The state alone decides what is drawn; enterShop matches no branch, so nothing shows while it
  // is current.
  const ShopState s = w->state;
  if (s == chooseShopAction) {
    drawMenuWindow(0, 120, static_cast<uint32_t>(w->topCursor), 3, WHITE, MENU_FRAME, TOP_TITLE,
                   TOP_OPTIONS, 3, OPTION_IDS);
  } else if (s == pickItemToBuy || s == chooseBuyQuantity || s == confirmPurchase) {
    // The list stays visible through the later steps, with the quantity window and then the
    // question drawn over it.
    drawBuyList(w);
    if (s != pickItemToBuy) drawQuantityWindow(w, BUY_TITLE);
    if (s == confirmPurchase) drawYesNo(w, BUY_CONFIRM_TITLE);
  } else if (s == pickItemToSell || s == chooseSellQuantity || s == confirmSale) {
    drawSellList(w);
    if (s != pickItemToSell) drawQuantityWindow(w, SELL_TITLE);
    if (s == confirmSale) drawYesNo(w, SELL_CONFIRM_TITLE);
  }
}

void enterShop(ShopWork* work) { work->state = chooseShopAction; }

void chooseShopAction(ShopWork* work) {
  // Escape leaves without reaching the menu step, and plays its own sound because that step is
  // skipped.
  if (keyPressed(KEY_ESCAPE)) {
    work->open = 0;
    requestSound(SOUND_PUYO, 0);
    return;
  }
  uint32_t cursor = static_cast<uint32_t>(work->topCursor);
  const uint32_t confirmed = menuCursorStep(&cursor, 3);
  work->topCursor = static_cast<int32_t>(cursor);
  if (!confirmed) return;
  if (work->topCursor == 0) {
    work->open = 0;
  } else if (work->topCursor == 1) {
    work->listCursor = 0;
    work->total = 0;
    work->quantity = 1;
    work->state = pickItemToBuy;
  } else {
    // Selling restarts on the first page; the quantity and total are set later, by offerForSale.
    work->sellPage = 0;
    work->listCursor = 0;
    work->state = pickItemToSell;
  }
}

void pickItemToBuy(ShopWork* work) {
  const int32_t n = std::min(work->itemCount, SHOP_ITEM_MAX);
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    work->listCursor = 0;
    work->topCursor = 0;
    work->state = chooseShopAction;
    return;
  }
  const bool down = keyPressed(KEY_DOWN), up = keyPressed(KEY_UP);
  if (!down && !up && !confirmKeyPressed()) return;
  requestSound(SOUND_PUYO, 0);
  if (down || up) {
    wrapStep(&work->listCursor, down ? 1 : -1, n);
    return;
  }
  if (n == 0) return;  // an empty list has nothing to choose
  work->quantity = 1;
  // Worked out now so that the quantity window opens with the price of one.
  work->total = priceOf(listedId(work), 1, false);
  work->state = chooseBuyQuantity;
}

void chooseBuyQuantity(ShopWork* work) {
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    work->total = 0;
    work->quantity = 1;
    work->state = pickItemToBuy;
    return;
  }
  // The limit is 99 whatever the gold or the free room; buyItem checks both after the question.
  if (stepQuantity(&work->quantity, SHOP_QUANTITY_MAX)) {
    work->answer = 0;
    work->state = confirmPurchase;
  }
  // Runs on the confirming frame too, so the total beside the question belongs to the final
  // quantity.
  work->total = priceOf(listedId(work), work->quantity, false);
}

void confirmPurchase(ShopWork* work) {
  if (!stepAnswer(work)) return;
  if (work->answer == 0) {
    // Answering no keeps the chosen quantity for another try.
    work->state = chooseBuyQuantity;
    return;
  }
  const int32_t result = buyItem(work);
  if (result == SHOP_NO_MONEY) refuse(NO_MONEY_TEXT);
  else if (result == SHOP_NO_ROOM) refuse(NO_ROOM_TEXT);
  // A refusal returns to the list just like a purchase. The resets follow buyItem because it reads
  // the quantity.
  work->state = pickItemToBuy;
  work->answer = 0;
  work->total = 0;
  work->quantity = 1;
}

int32_t buyItem(ShopWork* work) {
  const uint32_t id = listedId(work);
  const ItemRecord* item = shopItem(id);
  if (!item) return SHOP_NO_ROOM;
  // The gold is compared with this full 64-bit price, not with work->total, which is capped for
  // display and could be lower than the real cost.
  const int64_t total = static_cast<int64_t>(item->price) * work->quantity;
  work->total = priceOf(id, work->quantity, false);
  if (static_cast<int64_t>(g_gold) < total) return SHOP_NO_MONEY;
  // Gold and room are both checked before anything changes, so a refused purchase leaves the
  // inventory and the gold as they were.
  if (!canAddItem(id, work->quantity)) return SHOP_NO_ROOM;
  addItem(id, work->quantity);
  // total is at most g_gold here, so it fits.
  spendGold(static_cast<int32_t>(total));
  requestSound(SOUND_COIN, 0);
  return SHOP_BOUGHT;
}

void pickItemToSell(ShopWork* work) {
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    work->topCursor = 0;
    work->state = chooseShopAction;
    return;
  }
  if (keyPressed(KEY_RIGHT)) {
    // A page change keeps the row, so the cursor moves ten entries at a time. The first page wraps
    // to the last and back.
    wrapStep(&work->sellPage, 1, SHOP_PAGE_COUNT);
  } else if (keyPressed(KEY_LEFT)) {
    wrapStep(&work->sellPage, -1, SHOP_PAGE_COUNT);
  } else if (keyPressed(KEY_DOWN)) {
    wrapStep(&work->listCursor, 1, SHOP_PAGE_ROWS);
  } else if (keyPressed(KEY_UP)) {
    wrapStep(&work->listCursor, -1, SHOP_PAGE_ROWS);
  } else if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    // Returns right after this, so the sound at the end is not requested a second time.
    offerForSale(work);
    return;
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void offerForSale(ShopWork* work) {
  const InventorySlot* entry = sellEntry(work);
  const ItemRecord* item = entry ? shopItem(entry->itemId) : nullptr;
  // An empty entry is passed over without a message; the confirm sound has already been requested.
  if (!item || entry->count < 1) return;
  if (item->useFlags & ITEM_NO_SALE) {
    GlyphLine line{};
    appendGlyphs(&line, item->nameGlyphs);
    appendGlyphs(&line, NO_SALE_TEXT);
    refuse(line);
    return;
  }
  // Becomes the upper limit in chooseSellQuantity, so no more than the stack can be picked.
  work->stackCount = entry->count;
  work->quantity = 1;
  work->total = priceOf(entry->itemId, 1, true);
  work->state = chooseSellQuantity;
}

void chooseSellQuantity(ShopWork* work) {
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    work->total = 0;
    work->state = pickItemToSell;
    return;
  }
  if (stepQuantity(&work->quantity, work->stackCount)) {
    work->answer = 0;
    work->state = confirmSale;
  }
  const InventorySlot* entry = sellEntry(work);
  // The same halved price that sellItem pays, apart from its cap at GOLD_MAX.
  work->total = entry ? priceOf(entry->itemId, work->quantity, true) : 0;
}

void confirmSale(ShopWork* work) {
  if (!stepAnswer(work)) return;
  if (work->answer == 0) {
    work->state = chooseSellQuantity;
    return;
  }
  // The quantity may stay as it is afterwards, since offerForSale sets it back to 1 for the next
  // item.
  sellItem(work);
  work->state = pickItemToSell;
  work->answer = 0;
  requestSound(SOUND_COIN, 0);
}

void sellItem(ShopWork* work) {
  InventorySlot* entry = sellEntry(work);
  if (!entry || !shopItem(entry->itemId)) return;
  // Never more than the entry holds.
  const int32_t quantity = std::clamp(work->quantity, 0, entry->count);
  // Paid before the entry changes, because the price needs the item id that is cleared below when
  // the stack runs out.
  addGold(std::min(priceOf(entry->itemId, quantity, true), GOLD_MAX));
  entry->count -= quantity;
  if (entry->count < 1) {
    // Selling 3 of 5 leaves 2; selling all 5 frees the entry in place, without moving the ones
    // after it.
    entry->itemId = ITEM_NONE;
    entry->count = 0;
  }
}

// Pairs the opening step with its wait step, so the script stands still while the shop is open.
void registerShopCommands() { registerEventCommand(OP_SHOP, handleShopOp, waitShopClosed); }
