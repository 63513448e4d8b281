/*
 * Runs the shop from an event script, the way the game reaches it, and checks money, inventory,
 * shop state and draws. The script's command 13 opens the shop and waits; when the shop's task
 * slot is free again the script goes on and sets flag 1, which is how the tests see that it was
 * let go. Inside, the top menu leads to a buy or a sell list, then to a quantity and a no/yes
 * question. Several tests write the quantity directly to reach a value without many presses, and
 * refusals put up a message that stops the shop until it is closed.
 */
#include "menu/shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_test_util.h"
#include "event/runner_parts.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/ui_test_util.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

using eventtest::EventTest;

constexpr int D = KEY_DOWN, U = KEY_UP, R = KEY_RETURN, E = KEY_ESCAPE, RT = KEY_RIGHT, LT = KEY_LEFT;
constexpr uint32_t HERB = 0;      // price 10
constexpr uint32_t LONGSWORD = 11;  // price 300
constexpr uint32_t IRON_KEY = 27;   // barred from sale

// The shop with these ids; once it closes the script sets flag 1.
std::string shopScript(const std::string& list) { return "#13," + list + ",#2,1,#99,"; }

// Each test begins with no money and an empty inventory and sets up just what it needs. The top
// menu's rows are leave, buy and sell, and its cursor starts on leave, so Down reaches buy and Up
// wraps to sell.
class Shop : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    clearInventory();
    g_gold = 0;
  }
  static void clearInventory() {
    for (InventorySlot& s : g_inventory) s = {ITEM_NONE, 0};
  }
  // Starts the script and runs until the top menu reads keys.
  void open(const std::string& list) {
    // Needs a free shop slot; tests that open more than one shop call killAllTasks() first.
    start(shopScript(list));
    frames(3);
    ASSERT_TRUE(slot()->inUse);
    ASSERT_EQ(shop()->state, &chooseShopAction);
  }
  // The frame without keys after each one makes a repeated key count as a new press.
  void press(const std::vector<int>& keys) {
    for (int key : keys) {
      frame({key});
      frame();
    }
  }
  // Closes a refusal message with Return, which lets the shop run again.
  void closeMessage() {
    // The message's task sits in slot 190. The number of tries is bounded so that a message that
    // never closes fails the test in place of hanging it.
    for (int i = 0; i < 6 && g_taskPool[190].inUse; ++i) press({R});
    ASSERT_FALSE(g_taskPool[190].inUse);
  }
  static TaskSlot* slot() { return &g_taskPool[SLOT_SHOP]; }
  // Points into the slot whether or not a shop is running, so check slot()->inUse after any key
  // that may have closed it.
  static ShopWork* shop() { return taskWork<ShopWork>(slot()); }
  static bool flagSet() { return g_eventFlags[1] != 0; }
  // Whether the last frame drew the sheet image at (x, y).
  bool drawn(const Rect4& texel, float x, float y) const {
    for (const ScreenImage& s : screenImages(h.graphics, UI_SHEET_SIZE))
      if (s.texel == texel && s.screen.l == x && s.screen.t == y) return true;
    return false;
  }
  bool anyDrawn(const Rect4& texel) const {
    for (const ScreenImage& s : screenImages(h.graphics, UI_SHEET_SIZE))
      if (s.texel == texel) return true;
    return false;
  }
};

TEST_F(Shop, OpensWithTheListedItemsAndKeepsAtMostTwelveKnownIds) {
  // 14 ids, two of them outside the item table: twelve known ones are kept
  // and the script still goes on after the whole list.
  open("14,0,11,500,1,2,3,4,5,10,12,13,14,9999,20");
  EXPECT_EQ(slot()->group, GROUP_SHOP);
  EXPECT_EQ(runner()->step, &waitShopClosed);
  EXPECT_EQ(shop()->itemCount, 12);
  const uint32_t want[12] = {0, 11, 1, 2, 3, 4, 5, 10, 12, 13, 14, 20};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(shop()->itemIds[i], want[i]) << i;
  EXPECT_EQ(shop()->quantity, 1);
  EXPECT_EQ(shop()->pageCount, 8);
  press({E});
  EXPECT_FALSE(slot()->inUse);
  frames(3);
  EXPECT_TRUE(flagSet());
  EXPECT_FALSE(running());
}

TEST_F(Shop, LeavingOrEscapeClosesAndTheScriptGoesOn) {
  // Both {U, D, R} and {D, U, R} bring the cursor back to leave before Return.
  const std::vector<std::vector<int>> ways = {{E}, {R}, {U, D, R}, {D, U, R}};
  for (const auto& keys : ways) {
    SCOPED_TRACE(keys.size());
    killAllTasks();
    // Flag 1 is still set from the round before and would make the check below pass by itself.
    for (uint32_t& f : g_eventFlags) f = 0;
    open("1,0");
    press(keys);
    EXPECT_FALSE(slot()->inUse);
    frames(3);
    EXPECT_TRUE(flagSet());
  }
}

TEST_F(Shop, ATakenSlotOpensNoShopAndTheScriptGoesOn) {
  TaskSlot* taken = takeTaskSlot(SLOT_SHOP);
  ASSERT_NE(taken, nullptr);
  startTask(taken, 1, nullptr, nullptr);
  // Started without open(), which would fail here because no shop comes up. The flag shows that
  // the script does not wait for one.
  start(shopScript("2,0,1"));
  frames(4);
  EXPECT_TRUE(flagSet());
}

TEST_F(Shop, EscapeStepsBackOneLevel) {
  g_gold = 1000;
  g_inventory[0] = {HERB, 5};
  open("2,0,11");
  press({D, R, D, R});  // buy, second item
  EXPECT_EQ(shop()->state, &chooseBuyQuantity);
  EXPECT_EQ(shop()->total, 300);  // right from the first frame
  press({R});
  EXPECT_EQ(shop()->state, &confirmPurchase);
  press({R});  // answer no: back to the quantity
  EXPECT_EQ(shop()->state, &chooseBuyQuantity);
  press({E});
  EXPECT_EQ(shop()->state, &pickItemToBuy);
  EXPECT_EQ(shop()->total, 0);
  press({E});
  EXPECT_EQ(shop()->state, &chooseShopAction);
  EXPECT_EQ(shop()->topCursor, 0);
  // The cursor went back to leave, so two Downs reach sell. One herb sells for half its price of
  // 10, hence the total of 5.
  press({D, D, R, R});  // sell the herbs
  EXPECT_EQ(shop()->state, &chooseSellQuantity);
  EXPECT_EQ(shop()->total, 5);
  press({D, E});
  EXPECT_EQ(shop()->state, &pickItemToSell);
  // Escape keeps the chosen quantity of 2, while a finished purchase sets it back to 1.
  EXPECT_EQ(shop()->quantity, 2);
  press({E, E});
  EXPECT_FALSE(slot()->inUse);
  EXPECT_EQ(g_gold, 1000);
  EXPECT_EQ(g_inventory[0].count, 5);
}

TEST_F(Shop, QuantityStaysWithinItsBounds) {
  struct Case {
    int32_t from;
    int key;
    int32_t want;
  };
  // Down and Up change the quantity by one, Right and Left by ten, and the result is held to
  // 1..99: 95 + 10 becomes 99 and 5 - 10 becomes 1. Having no gold does not limit the choice,
  // since money is checked at the purchase.
  const Case cases[] = {{95, RT, 99}, {5, LT, 1}, {99, D, 99}, {1, U, 1}, {50, D, 51}, {50, LT, 40}};
  g_gold = 0;
  open("1,0");
  press({D, R, R});
  ASSERT_EQ(shop()->state, &chooseBuyQuantity);
  for (const Case& c : cases) {
    shop()->quantity = c.from;
    press({c.key});
    EXPECT_EQ(shop()->quantity, c.want) << c.from << " key " << c.key;
    EXPECT_EQ(shop()->total, 10 * c.want);
  }
}

TEST_F(Shop, BuyingNeedsTheMoneyAndTheRoom) {
  struct Case {
    const char* name;
    int32_t gold;
    int32_t quantity;
    bool fullInventory;
    int32_t wantGold;
    bool bought, message;
  };
  // Ten longswords at 300 cost 3000, so 2999 is one short. For the last case every entry is a full
  // stack of herbs, leaving no place for a sword even with enough gold.
  const Case cases[] = {
      {"exactly enough", 3000, 10, false, 0, true, false},
      {"one short", 2999, 10, false, 2999, false, true},
      {"no room", 5000, 1, true, 5000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    clearInventory();
    if (c.fullInventory)
      for (InventorySlot& s : g_inventory) s = {HERB, 99};
    g_gold = c.gold;
    open("2,0,11");
    press({D, R, D, R});
    shop()->quantity = c.quantity;
    press({R, D});
    // One frame, not press(), so that the sound requests are read in the frame that settles the
    // purchase.
    frame({R});
    EXPECT_EQ(g_gold, c.wantGold);
    EXPECT_EQ(soundRequested(SOUND_COIN), c.bought);
    EXPECT_EQ(soundRequested(SOUND_FAIL), c.message);
    EXPECT_EQ(g_taskPool[190].inUse != 0, c.message);
    if (c.bought) {
      EXPECT_EQ(g_inventory[0].itemId, LONGSWORD);
      EXPECT_EQ(g_inventory[0].count, c.quantity);
    }
    // Bought or refused, the shop is back at the list with the quantity reset to 1.
    EXPECT_EQ(shop()->state, &pickItemToBuy);
    EXPECT_EQ(shop()->quantity, 1);
    // The shop takes no keys while the message is up, so it has to go before Escape can work.
    if (c.message) closeMessage();
    press({E});
    EXPECT_EQ(shop()->state, &chooseShopAction);  // running again
  }
}

TEST_F(Shop, BoughtHerbsTopUpAStackBeforeTakingAnEmptyEntry) {
  for (InventorySlot& s : g_inventory) s = {LONGSWORD, 1};
  g_inventory[3] = {HERB, 50};
  g_inventory[7] = {ITEM_NONE, 0};
  g_gold = 990;
  open("1,0");
  press({D, R, R});
  shop()->quantity = 99;
  // Buying 99 herbs costs all 990. The stack of 50 takes 49 to reach 99, and the other 50 go to
  // the empty entry 7.
  press({R, D, R});
  EXPECT_EQ(g_inventory[3].count, 99);
  EXPECT_EQ(g_inventory[7].itemId, HERB);
  EXPECT_EQ(g_inventory[7].count, 50);
  EXPECT_EQ(g_gold, 0);
}

TEST_F(Shop, SellingPaysHalfAndEmptiesASoldStack) {
  struct Case {
    const char* name;
    InventorySlot entry;
    int32_t gold;
    int32_t quantity;
    int32_t wantGold;
    InventorySlot wantEntry;
  };
  // Three at half of 30 pay 45 and leave 7 of 10. Four herbs pay 20, and an emptied entry becomes
  // ITEM_NONE. In the last case the gold stops at GOLD_MAX, yet the whole stack is still taken.
  const Case cases[] = {
      {"3 of price 30", {5, 10}, 0, 3, 45, {5, 7}},
      {"the whole stack", {HERB, 4}, 100, 4, 120, {ITEM_NONE, 0}},
      {"held to the money limit", {12, 99}, GOLD_MAX - 10, 99, GOLD_MAX, {ITEM_NONE, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    clearInventory();
    g_inventory[0] = c.entry;
    g_gold = c.gold;
    open("1,0");
    press({U, R, R});
    ASSERT_EQ(shop()->state, &chooseSellQuantity);
    shop()->quantity = c.quantity;
    press({R, D, R});
    EXPECT_EQ(g_gold, c.wantGold);
    EXPECT_EQ(g_inventory[0].itemId, c.wantEntry.itemId);
    EXPECT_EQ(g_inventory[0].count, c.wantEntry.count);
    EXPECT_EQ(shop()->state, &pickItemToSell);
  }
}

TEST_F(Shop, TheSellQuantityStopsAtTheStack) {
  g_inventory[0] = {HERB, 3};
  open("1,0");
  // Two Downs from 1 reach 3, and three herbs at 5 each make 15.
  press({U, R, R, D, D});
  EXPECT_EQ(shop()->quantity, 3);
  press({D});
  EXPECT_EQ(shop()->quantity, 3);  // the stack's count is the limit
  EXPECT_EQ(shop()->total, 15);
}

TEST_F(Shop, BarredItemsAndEmptyRowsAreNotBought) {
  g_inventory[0] = {IRON_KEY, 1};
  open("1,0");
  press({U, R});
  frame({R});
  EXPECT_EQ(shop()->state, &pickItemToSell);
  EXPECT_TRUE(soundRequested(SOUND_FAIL));
  ASSERT_TRUE(g_taskPool[190].inUse);
  closeMessage();
  // An empty row is passed over silently, with neither the sound nor the message that a barred
  // item brings.
  press({D});  // an empty row
  frame({R});
  EXPECT_FALSE(soundRequested(SOUND_FAIL));
  EXPECT_FALSE(g_taskPool[190].inUse);
  EXPECT_EQ(shop()->state, &pickItemToSell);
  EXPECT_EQ(g_inventory[0].itemId, IRON_KEY);
  EXPECT_EQ(g_gold, 0);
}

TEST_F(Shop, SellCursorAndPagesWrap) {
  open("1,0");
  press({U, R});
  // Up from row 0 wraps to 9 and Left from page 0 wraps to 7: ten rows on each of eight pages.
  // Down and Right then wrap back.
  press({U, LT});
  EXPECT_EQ(shop()->listCursor, 9);
  EXPECT_EQ(shop()->sellPage, 7);
  press({D, RT});
  EXPECT_EQ(shop()->listCursor, 0);
  EXPECT_EQ(shop()->sellPage, 0);
}

TEST_F(Shop, AnEmptyBuyListCannotBeChosenFrom) {
  g_gold = 1000;
  open("0");
  // With no rows, Down and Up leave the cursor at 0 and Return does not go on to a quantity.
  press({D, R, D, U, R});
  EXPECT_EQ(shop()->state, &pickItemToBuy);
  EXPECT_EQ(shop()->listCursor, 0);
  EXPECT_EQ(g_gold, 1000);
}

TEST_F(Shop, EachStateDrawsItsWindows) {
  const Rect4 topTitle{468, 1562, 565, 1580}, buyHeading{627, 891, 817, 916},
      buyTitle{663, 945, 826, 965}, buyConfirm{580, 1095, 634, 1113},
      sellHeading{627, 918, 816, 943}, empty{423, 1476, 575, 1494};
  const TexelRect& n = g_itemTable[LONGSWORD].nameRect;
  // Row 0 stays empty and row 1 gets herbs, so the sell list shows both kinds of row.
  g_inventory[1] = {HERB, 2};
  open("2,0,11");
  frame();
  EXPECT_TRUE(anyDrawn(topTitle));
  press({D, R});
  frame();
  EXPECT_TRUE(drawn(buyHeading, 0, 68));
  EXPECT_TRUE(drawn({n.left, n.top, n.right, n.bottom}, 16, 153));  // second row
  // Picking an item shows the list alone. The title joins it at the quantity and stays for the
  // question, which adds its own window.
  EXPECT_FALSE(anyDrawn(buyTitle) || anyDrawn(topTitle));
  press({R});
  frame();
  EXPECT_TRUE(anyDrawn(buyHeading) && anyDrawn(buyTitle));
  EXPECT_FALSE(anyDrawn(buyConfirm));
  press({R});
  frame();
  EXPECT_TRUE(anyDrawn(buyTitle) && anyDrawn(buyConfirm));
  // No returns to the quantity, two Escapes lead to the top menu, and Up then Return opens the
  // sell list.
  press({R, E, E, U, R});
  frame();
  EXPECT_TRUE(drawn(sellHeading, 0, 68));
  EXPECT_TRUE(drawn(empty, 20, 140));   // row 0 is empty
  EXPECT_FALSE(drawn(empty, 20, 165));  // row 1 holds the herbs
  EXPECT_TRUE(drawn({228, 620, 239, 641}, 6, 140));
}

}  // namespace
