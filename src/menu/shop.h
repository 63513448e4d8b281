// The shop (script command 13): sells the items the script lists, in
// quantities, and buys back anything in the inventory not barred from sale
// at half its price. It runs as its own task while the event runner waits
// for it to close.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "event/event_runner.h"

inline constexpr int32_t SHOP_ITEM_MAX = 12;
inline constexpr int32_t SHOP_PAGE_COUNT = 8;
inline constexpr int32_t SHOP_PAGE_ROWS = 10;
inline constexpr int32_t SHOP_QUANTITY_MAX = 99;

struct ShopWork;
using ShopState = void (*)(ShopWork*);

struct ShopWork {
  uint32_t open;        // 1 while the shop runs; 0 frees the slot
  int32_t sellPage;     // 0..7, the inventory page shown when selling
  int32_t pageCount;    // 8
  int32_t rows;         // 10 rows a sell page
  int32_t topCursor;    // 0 leave, 1 buy, 2 sell
  int32_t listCursor;   // buy list row, or sell page row
  int32_t quantity;     // amount to buy or sell
  int32_t stackCount;   // count of the entry chosen for sale
  int32_t total;        // price of the current quantity
  int32_t answer;       // yes/no cursor, 0 no, 1 yes
  int32_t itemCount;    // listed items
  uint32_t itemIds[SHOP_ITEM_MAX];  // entries past itemCount hold 0
  ShopState state;
};

// Results of buyItem.
inline constexpr int32_t SHOP_BOUGHT = 1;
inline constexpr int32_t SHOP_NO_MONEY = 0;
inline constexpr int32_t SHOP_NO_ROOM = -1;

// 13: reads the count and the ids from the script and opens the shop; the
// dispatcher then installs waitShopClosed. Ids outside the item table and
// ids past the twelfth are read and dropped. 0 when slot 97 is taken (the
// ids are still read) or the runner has no text.
int openShop(EventRunnerWork* runner);
void handleShopOp(EventRunnerWork* runner);
// Wait step: back to interpretStep once no shop task is left.
void waitShopClosed(EventRunnerWork* runner);

void updateShop(TaskSlot* slot);
void drawShop(TaskSlot* slot);

// The opening frame reads no keys: it only moves on to the top menu.
void enterShop(ShopWork* work);
void chooseShopAction(ShopWork* work);
void pickItemToBuy(ShopWork* work);
void chooseBuyQuantity(ShopWork* work);
void confirmPurchase(ShopWork* work);
void pickItemToSell(ShopWork* work);
// The chosen sell row: nothing for an empty entry, the refusal message
// for an item barred from sale, else on to the quantity.
void offerForSale(ShopWork* work);
void chooseSellQuantity(ShopWork* work);
void confirmSale(ShopWork* work);

// The listed item under the cursor for the chosen quantity: SHOP_BOUGHT,
// SHOP_NO_MONEY or SHOP_NO_ROOM.
int32_t buyItem(ShopWork* work);
// Pays half the price of the quantity for the entry under the cursor and
// takes the quantity from it.
void sellItem(ShopWork* work);

// Puts command 13 into the script command table.
void registerShopCommands();
