/*
 * Drives a party of four from the bank onto a boat, across water and back to land by holding keys
 * for a few frames and stepping the game. Walkers occupy the first pool slots and the boat a slot
 * of its own; the tests read both work areas directly. Boarding takes the boat from waitBoarding
 * to sailBoat, and landing frees its slot and gives the walkers their walking states back. Hooks
 * and inventory are globals set up before each test, with the hooks put back afterwards.
 */
#include <gtest/gtest.h>

#include "core/keyboard.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/boat.h"
#include "field/walkers.h"
#include "field_test_util.h"
#include "sound/sound.h"
#include "state/inventory.h"

namespace {

using fieldtest::FieldTest;

WalkerWork* walker(int i) { return taskWork<WalkerWork>(&g_taskPool[i]); }
// The pointer aims into the slot's own storage, so it is meaningful only while boatAlive() holds.
BoatWork* boat() { return taskWork<BoatWork>(&g_taskPool[SLOT_BOAT]); }
bool boatAlive() { return g_taskPool[SLOT_BOAT].inUse != 0; }

int g_menuCalls;

// A strait across row 2 reaching the right edge of the map, with a bay at
// column 3 and blocks on both banks at column 4.
class Boat : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    registerBoatHooks();
    g_menuCalls = 0;
    // Set after registerBoatHooks so that this version stays in force. It counts a call and
    // returns 1 only while Shift is held.
    g_boatHooks.openFieldMenuOnKeyNoSave = [] {
      return keyHeld(KEY_SHIFT) ? (++g_menuCalls, 1) : 0;
    };
    for (InventorySlot& s : g_inventory) s = InventorySlot{ITEM_NONE, 0};
    loadRows({
        "##########",
        "#...#....#",
        "#..~~~~~~~",
        "#..~#~...#",
        "#........#",
        "##########",
    });
  }
  void TearDown() override {
    g_walkerHooks = defaultWalkerHooks();
    g_boatHooks = defaultBoatHooks();
  }

  static void centre(int col, int row, float* x, float* z) {
    *x = static_cast<float>(col);
    *z = static_cast<float>(row);
    cellToWorld(x, z);
  }
  static int cellOf(int col, int row) {
    float x, z;
    centre(col, row, &x, &z);
    return cellIndexAt(x, z);
  }
  static int cellOf(const WalkerWork* w) { return cellIndexAt(w->x, w->z); }
  // A running total of Play calls for one sound buffer, so callers compare the counts before and
  // after an action. Without an audio device it is -1 both times, and a test that expects a sound
  // fails.
  int boardings() {
    platform::NullAudioDevice* audio = h.audio.device();
    return audio ? audio->countCalls(platform::AudioCallKind::Play, g_soundBuffers[SOUND_MIZU08])
                 : -1;
  }
  // The party standing at (2, 2) beside the bay, facing it.
  void spawnBesideWater() {
    float x, z;
    centre(2, 2, &x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 0.0f, SPAWN_WALK), 1);
    h.step(1);
  }
  // Walks into the bay with the item and runs until the boat sails.
  void boardAndWait() {
    // A failed ASSERT in here leaves only this helper, and the calling test runs on. The limit of
    // 100 frames ends the wait if boarding never completes.
    g_inventory[3] = InventorySlot{BOAT_ITEM_ID, 1};
    spawnBesideWater();
    h.holdKeys({KEY_RIGHT});
    h.step(1);
    h.holdKeys({});
    ASSERT_TRUE(boatAlive());
    for (int f = 0; f < 100 && boat()->state != &sailBoat; ++f) h.step(1);
    ASSERT_EQ(boat()->state, &sailBoat);
  }
  void moveBoatTo(int col, int row) {
    centre(col, row, &boat()->x, &boat()->z);
    h.step(1);
  }
};

// The last inventory slot is tried too, so the search must cover the whole array. Up and down lead
// to the floor cells (2, 1) and (2, 3), where no boat may appear even with the item.
TEST_F(Boat, BoardsOnlyWithTheItemAndWaterAhead) {
  struct Case {
    int itemSlot;  // -1: no boat item
    int key;
    bool boards;
  } cases[] = {
      {3, KEY_RIGHT, true},  {INVENTORY_SIZE - 1, KEY_RIGHT, true}, {-1, KEY_RIGHT, false},
      {3, KEY_UP, false},    {3, KEY_DOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.itemSlot << " " << c.key);
    killAllTasks();
    for (InventorySlot& s : g_inventory) s = InventorySlot{ITEM_NONE, 0};
    if (c.itemSlot >= 0) g_inventory[c.itemSlot] = InventorySlot{BOAT_ITEM_ID, 1};
    int sounds = boardings();
    spawnBesideWater();
    h.holdKeys({c.key});
    h.step(1);
    h.holdKeys({});
    EXPECT_EQ(boatAlive(), c.boards);
    EXPECT_EQ(boardings() - sounds, c.boards ? 1 : 0);
    if (!c.boards) continue;
    EXPECT_EQ(cellIndexAt(boat()->x, boat()->z), cellOf(3, 2));
    EXPECT_EQ(boat()->heading, 0);
    for (int i = 0; i < WALKER_COUNT; ++i) EXPECT_EQ(walker(i)->state, &idleWalkerState);
  }
}

TEST_F(Boat, TheLeaderBoardsFirstAndSailingWaitsForAllFour) {
  g_inventory[0] = InventorySlot{BOAT_ITEM_ID, 1};
  spawnBesideWater();
  h.holdKeys({KEY_RIGHT});
  h.step(1);
  h.holdKeys({KEY_SHIFT});
  ASSERT_TRUE(boatAlive());
  float lx, lz;
  centre(2, 2, &lx, &lz);
  // The leader's old cell is already free in the frame that creates the boat.
  EXPECT_EQ(cellAttrAt(lx, lz), CELL_FREE);

  // 0 means not yet aboard, which works because frame is raised before the cells are compared and
  // so starts at 1.
  int firstOnBoat[WALKER_COUNT] = {0, 0, 0, 0};
  int frame = 0;
  while (boat()->state == &waitBoarding && frame < 100) {
    h.step(1);
    ++frame;
    for (int i = 0; i < WALKER_COUNT; ++i)
      if (!firstOnBoat[i] && cellOf(walker(i)) == cellOf(3, 2)) firstOnBoat[i] = frame;
  }
  ASSERT_EQ(boat()->state, &sailBoat);
  for (int i = 1; i < WALKER_COUNT; ++i) EXPECT_GT(firstOnBoat[i], firstOnBoat[0]) << i;
  EXPECT_GT(frame, firstOnBoat[WALKER_COUNT - 1]);
  for (int i = 0; i < WALKER_COUNT; ++i) {
    EXPECT_EQ(walker(i)->x, boat()->x);
    EXPECT_EQ(walker(i)->z, boat()->z);
  }
  // Shift held through boarding opened nothing; sailing hands it on.
  EXPECT_EQ(g_menuCalls, 0);
  h.step(1);
  EXPECT_EQ(g_menuCalls, 1);
}

TEST_F(Boat, SailsCellByCellOverWaterOnly) {
  struct Case {
    int col, row, key;
    int endCol, endRow, heading;
    bool occupyAhead;
  } cases[] = {
      {4, 2, KEY_RIGHT, 5, 2, 0, false},  // water
      {3, 2, KEY_DOWN, 3, 3, 270, false}, // water into the bay
      {4, 2, KEY_UP, 4, 2, 90, false},    // block: turns only
      {4, 2, KEY_DOWN, 4, 2, 270, false},
      {9, 2, KEY_RIGHT, 9, 2, 0, false},  // the map's edge
      {5, 2, KEY_UP, 5, 2, 90, true},     // an occupied bank
  };
  boardAndWait();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row << " key " << c.key);
    moveBoatTo(c.col, c.row);
    // The bank at (5, 1) is otherwise a landing place, so this mark is what keeps the boat on the
    // water.
    if (c.occupyAhead) {
      float x, z;
      centre(c.col, c.row - 1, &x, &z);
      setCellAttr(x, z, CELL_OCCUPIED);
    }
    h.holdKeys({c.key});
    // One frame of the key starts at most one move and ten more frames let it finish; a key still
    // held could start another.
    h.step(1);
    h.holdKeys({});
    h.step(10);
    ASSERT_TRUE(boatAlive());
    EXPECT_EQ(boat()->state, &sailBoat);
    float x, z;
    centre(c.endCol, c.endRow, &x, &z);
    EXPECT_NEAR(boat()->x, x, 0.01f);
    EXPECT_NEAR(boat()->z, z, 0.01f);
    EXPECT_EQ(boat()->heading, c.heading);
    for (int i = 0; i < WALKER_COUNT; ++i) {
      EXPECT_EQ(walker(i)->x, boat()->x);
      EXPECT_EQ(walker(i)->heading, c.heading);
      EXPECT_EQ(walker(i)->facing, static_cast<float>(c.heading));
    }
  }
}

TEST_F(Boat, WalkersRideHiddenAndComeBackOnLanding) {
  boardAndWait();
  moveBoatTo(5, 2);
  for (int i = 1; i < WALKER_COUNT; ++i) EXPECT_EQ(isCoveredByEarlierWalker(walker(i)), 1) << i;
  int sounds = boardings();
  h.holdKeys({KEY_UP});
  h.step(1);
  h.holdKeys({});
  h.step(9);
  EXPECT_FALSE(boatAlive());
  EXPECT_EQ(boardings() - sounds, 1);
  float x, z;
  centre(5, 1, &x, &z);
  for (int i = 0; i < WALKER_COUNT; ++i) {
    EXPECT_EQ(walker(i)->x, x) << i;
    EXPECT_EQ(walker(i)->z, z) << i;
    EXPECT_EQ(walker(i)->state, i == 0 ? &leaderWalkState : &followerWaitState) << i;
  }
  h.step(1);
  EXPECT_EQ(cellAttrAt(x, z), CELL_OCCUPIED);
  // Walking on unfolds the party again.
  h.holdKeys({KEY_RIGHT});
  // Columns 6 to 8 are free to the right, so the four have room to stand apart on columns 5 to 8.
  h.step(40);
  h.holdKeys({});
  h.step(10);
  for (int i = 1; i < WALKER_COUNT; ++i) EXPECT_EQ(isCoveredByEarlierWalker(walker(i)), 0) << i;
}

}  // namespace
