/*
 * Drives the order menu with key presses over a small paused field and checks its state, its draws
 * and the party table. A confirm key adds the member under the cursor to a list of picks; once the
 * whole party is picked, the next confirm opens a no/yes question, and yes writes the picks back
 * as the new party order. Closing the menu, by that answer or by Escape with no picks left, opens
 * the command menu.
 */
#include "menu/order_menu.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/task_slots.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/walkers.h"
#include "menu/command_menu.h"
#include "menu_test_util.h"

namespace {

constexpr float QUESTION_TITLE[4] = {241, 1007, 301, 1027};
constexpr float HINT[4] = {1746, 207, 2033, 226};

// Party: ペリナール, かぼ子 and オーリン walking a small field, paused as
// under the field menu, with the order menu open.
class OrderMenuTest : public menutest::CampMenuTest {
 protected:
  // The party has to exist before startField spawns its walkers, and the pause comes last because
  // startField runs a frame of its own. The menu opened afterwards still takes keys.
  void SetUp() override {
    CampMenuTest::SetUp();
    setParty({4, 1, 0});
    startField({"########", "#......#", "#......#", "########"}, 1, 1, 0.0f);
    setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  }
  // The returned pointer is good while the menu stays open. After a key that may close it, ask
  // orderMenuWork() again, which is null once the menu is gone.
  OrderMenuWork* open() {
    EXPECT_EQ(openOrderMenu(), 1);
    frame();
    OrderMenuWork* w = orderMenuWork();
    EXPECT_EQ(w->state, &pickOrderMember);
    return w;
  }
  // The party table's character ids in order.
  static std::vector<uint32_t> partyIds() {
    // Reads as many entries as g_partyCount says, so a comparison catches a changed count as well
    // as a changed order.
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < g_partyCount; ++i) ids.push_back(g_partyTable[i].id);
    return ids;
  }
  static std::vector<uint32_t> pickedIds(const OrderMenuWork* w) {
    // Covers the whole picked array, so entries not filled yet show up as ORDER_NOT_PICKED and the
    // result always has four ids.
    std::vector<uint32_t> ids;
    for (const CharacterRecord& r : w->picked) ids.push_back(r.id);
    return ids;
  }
  // The model drawn where walker i stands in the last frame, or -1.
  int32_t modelDrawnAtWalker(int i) const {
    // Walker i lives in task slot i. Draws are matched by ground position, x and z within 0.01. A
    // frame draws before it updates, so a walker still on the move has already left the spot where
    // its mesh was drawn.
    const WalkerWork* wk = taskWork<WalkerWork>(&g_taskPool[i]);
    for (const platform::RecordedDraw& d : h.graphics.draws) {
      if (d.kind != platform::DrawKind::Mesh) continue;
      if (std::fabs(d.worldMatrix.m[3][0] - wk->x) > 0.01f ||
          std::fabs(d.worldMatrix.m[3][2] - wk->z) > 0.01f)
        continue;
      for (int32_t m = 0; m < MESH_COUNT; ++m)
        if (g_meshes[m].mesh == d.mesh) return m;
    }
    return -1;
  }
};

TEST_F(OrderMenuTest, PicksInTurnBecomeTheNewOrderAndTheWalkersFollowIt) {
  OrderMenuWork* w = open();
  EXPECT_EQ(g_taskPool[SLOT_PARTY_ORDER_MENU].group, GROUP_PARTY_ORDER_MENU);
  EXPECT_EQ(pickedIds(w), std::vector<uint32_t>(4, ORDER_NOT_PICKED));
  // The cursor goes 0, 2, 0, 1, so the picks are ids 0, 4 and 1. The third pick alone does not
  // open the question; the Z below does.
  pressEach({KEY_DOWN, KEY_DOWN, KEY_RETURN, KEY_UP, KEY_UP, KEY_RETURN, KEY_DOWN, KEY_RETURN});
  EXPECT_EQ(w->pickedCount, 3);
  EXPECT_EQ(pickedIds(w), (std::vector<uint32_t>{0, 4, 1, ORDER_NOT_PICKED}));
  // The lower list shows the picks in order; the hint sits at the bottom.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(drawnAt(20, 285 + 25.0f * static_cast<float>(i), w->picked[i].nameLabelRect)) << i;
  EXPECT_TRUE(drawnAt(menutest::centredX(HINT), 458, HINT));
  EXPECT_EQ(partyIds(), (std::vector<uint32_t>{4, 1, 0}));  // nothing changes before yes

  press({KEY_Z});
  EXPECT_EQ(w->state, &confirmPartyOrder);
  EXPECT_EQ(w->choice, 0u);
  EXPECT_TRUE(drawn(QUESTION_TITLE));
  press({KEY_DOWN});
  frame({KEY_RETURN});
  EXPECT_EQ(orderMenuWork(), nullptr);
  EXPECT_EQ(partyIds(), (std::vector<uint32_t>{0, 4, 1}));
  ASSERT_NE(commandMenuWork(), nullptr);
  EXPECT_FALSE(fieldRuns());

  // Back on the field the walkers take the new order: the leader is オーリン.
  frame();
  frame({KEY_ESCAPE});
  EXPECT_TRUE(fieldRuns());
  // modelDrawnAtWalker returns the first mesh found at a spot, so walkers sharing one could not be
  // told apart; the walk gives them room to spread.
  h.holdKeys({KEY_RIGHT});
  for (int i = 0; i < 60; ++i) frame();
  h.holdKeys({});
  for (int i = 0; i < 30; ++i) frame();  // every walker has come to a stop
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(modelDrawnAtWalker(i), static_cast<int32_t>(g_partyTable[i].modelId)) << i;
  }
  EXPECT_EQ(g_partyTable[0].modelId, 0u);
}

TEST_F(OrderMenuTest, RepeatedPicksAreRefusedAndEscapeTakesPicksBackThenCloses) {
  OrderMenuWork* w = open();
  press({KEY_RETURN});
  frame({KEY_Z});  // the same member again
  EXPECT_TRUE(requested(SOUND_FAIL));
  EXPECT_EQ(w->pickedCount, 1);
  frame();
  // Picks ids 1 and 0 after the 4 already taken; the last Return finds all three picked and asks.
  pressEach({KEY_DOWN, KEY_RETURN, KEY_DOWN, KEY_RETURN, KEY_RETURN});
  ASSERT_EQ(w->state, &confirmPartyOrder);
  press({KEY_RETURN});  // no: every pick stays
  EXPECT_EQ(w->state, &pickOrderMember);
  EXPECT_EQ(w->pickedCount, 3);
  press({KEY_ESCAPE});
  EXPECT_EQ(w->pickedCount, 2);
  EXPECT_EQ(pickedIds(w), (std::vector<uint32_t>{4, 1, ORDER_NOT_PICKED, ORDER_NOT_PICKED}));
  pressEach({KEY_ESCAPE, KEY_ESCAPE});
  EXPECT_EQ(w->pickedCount, 0);
  ASSERT_NE(orderMenuWork(), nullptr);
  frame({KEY_ESCAPE});
  EXPECT_TRUE(requested(SOUND_PUYO));
  EXPECT_EQ(orderMenuWork(), nullptr);
  ASSERT_NE(commandMenuWork(), nullptr);
  EXPECT_EQ(commandMenuWork()->column, 0);
  EXPECT_EQ(commandMenuWork()->row, 0);
  EXPECT_EQ(partyIds(), (std::vector<uint32_t>{4, 1, 0}));
}

TEST_F(OrderMenuTest, TheCursorWrapsOverThePartyAndLeftRightDoNothing) {
  OrderMenuWork* w = open();
  struct Step {
    int key;
    int32_t cursor;
  };
  // With three members Up from 0 wraps to 2 and Down from 2 wraps to 0. Rows are 25 pixels apart,
  // so cursor 2 is drawn at y = 46 + 50 = 96.
  for (const Step& s : {Step{KEY_UP, 2}, Step{KEY_DOWN, 0}, Step{KEY_DOWN, 1}, Step{KEY_LEFT, 1},
                        Step{KEY_RIGHT, 1}, Step{KEY_UP, 0}}) {
    press({s.key});
    EXPECT_EQ(w->partyCursor, s.cursor) << s.key;
    EXPECT_TRUE(drawnAt(8, 46 + 25.0f * static_cast<float>(s.cursor), MENU_CURSOR_RECT)) << s.key;
  }
}

TEST_F(OrderMenuTest, AOneMemberPartyAsksAfterOnePickAndStaysAsItWas) {
  setParty({5});
  OrderMenuWork* w = open();
  pressEach({KEY_RETURN, KEY_RETURN});
  ASSERT_EQ(w->state, &confirmPartyOrder);
  pressEach({KEY_DOWN});
  frame({KEY_RETURN});
  EXPECT_EQ(orderMenuWork(), nullptr);
  EXPECT_EQ(partyIds(), std::vector<uint32_t>{5});
}

TEST_F(OrderMenuTest, APartyCountOutsideTheTableIsHeldToIt) {
  struct Case {
    int32_t count;
    int32_t picks;  // picks made before the question opens
  };
  for (const Case& c : {Case{7, 4}, Case{-3, 0}, Case{0, 0}}) {
    setParty({4, 1, 0, 2});
    // setParty stores the true count, so the false one has to be forced in after it.
    g_partyCount = c.count;
    OrderMenuWork* w = open();
    press({KEY_UP});
    EXPECT_GE(w->partyCursor, 0) << c.count;
    EXPECT_LT(w->partyCursor, PARTY_MAX) << c.count;
    // With the count held to four, four Returns pick and the fifth asks, so six rounds are enough.
    // With 0 or -3 there is nobody to pick and the first Return asks at once.
    for (int i = 0; i < 6; ++i) {
      press({KEY_RETURN});
      if (w->state != &pickOrderMember) break;
      press({KEY_UP});
    }
    EXPECT_EQ(w->state, &confirmPartyOrder) << c.count;
    EXPECT_EQ(w->pickedCount, c.picks) << c.count;
    press({KEY_DOWN});
    frame({KEY_RETURN});
    EXPECT_EQ(orderMenuWork(), nullptr) << c.count;
    // The yes answer left the command menu open; it is removed and the pause set again so that the
    // next case starts as SetUp left things.
    killTaskGroup(GROUP_COMMAND_MENU);
    setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  }
}

}  // namespace
