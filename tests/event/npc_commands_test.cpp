/*
 * Checks how map characters are placed and when they answer the player. The record tests create
 * one from a map's event layer and a '$' record, the command tests from a '#32' script stepped
 * through the real runner. Talking is tested by putting the party one column to the character's
 * left, pressing Return and looking for its tag in g_started.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event_test_util.h"
#include "field/map_characters.h"
#include "field/walkers.h"

namespace {

using eventtest::EventFieldTest;
using eventtest::EventTest;
using eventtest::g_started;

TaskSlot* firstCharacter() {
  TaskSlot* s = &g_taskPool[SLOT_MAP_OBJECT_FIRST];
  return s->inUse && s->group == GROUP_MAP_CHARACTER ? s : nullptr;
}

// The old walkers go first, so a test can call this again once the character has moved.
void spawnLeaderAt(float col, float row) {
  killTaskGroup(GROUP_PARTY_WALKER);
  float x = col, z = row;
  cellToWorld(&x, &z);
  ASSERT_EQ(spawnParty(x, 0.15f, z, 270.0f, SPAWN_WALK), 1);
}

// The column and row of the cell a point lies in.
void cellOf(float x, float z, float* col, float* row) {
  int32_t i = cellIndexAt(x, z);
  *col = static_cast<float>(i % g_mapWidth);
  *row = static_cast<float>(i / g_mapWidth);
}

using NpcRecords = EventFieldTest;

TEST_F(NpcRecords, ARecordPlacesACharacterTaggedWithItsEvent) {
  loadEvents({".......", ".......", "...1..."}, "$1,7,90,0,#1,@");
  TaskSlot* slot = firstCharacter();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->tag, 1u);
  const WalkerWork* w = taskWork<WalkerWork>(slot);
  float x, z;
  centre(3, 2, &x, &z);
  EXPECT_EQ(w->x, x);
  EXPECT_EQ(w->z, z);
  EXPECT_FLOAT_EQ(w->y, 0.15f);
  EXPECT_EQ(w->modelId, 7);
  EXPECT_EQ(w->facing, 90.0f);
  EXPECT_EQ(w->heading, 90);
  EXPECT_EQ(w->tag, 1);
  EXPECT_EQ(w->subStepsLeft, 8);
  EXPECT_EQ(w->state, npcStand);
}

TEST_F(NpcRecords, APlacedWandererTalksOnlyAfterItsFirstWalk) {
  loadEvents({".......", ".......", "...1..."}, "$1,3,270,1,#1,@");
  TaskSlot* slot = firstCharacter();
  ASSERT_NE(slot, nullptr);
  WalkerWork* w = taskWork<WalkerWork>(slot);
  spawnLeaderAt(2, 2);
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
  h.step(1);
  EXPECT_TRUE(g_started.empty());
  float x, z;
  centre(3, 2, &x, &z);
  EXPECT_EQ(cellAttrAt(x, z), CELL_FREE);
  // Waits for a moment when no sub-steps are left; 300 frames only caps the wait, and the asserts
  // below catch a timeout.
  for (int f = 0; f < 300 && !(w->state == npcWander && w->subStepsLeft == 0); ++f) h.step(1);
  ASSERT_EQ(w->state, npcWander);
  ASSERT_EQ(w->subStepsLeft, 0);
  float col, row;
  cellOf(w->x, w->z, &col, &row);
  spawnLeaderAt(col - 1, row);
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
  h.step(1);
  EXPECT_EQ(g_started, std::vector<int32_t>{1});
}

using NpcCommand = EventTest;

TEST_F(NpcCommand, AScriptedWandererTalksAtOnce) {
  start("#32,5,2,1,2,2,180,@");
  frames(3);
  ASSERT_FALSE(running());
  TaskSlot* slot = firstCharacter();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->tag, 2u);
  const WalkerWork* w = taskWork<WalkerWork>(slot);
  float x = 2, z = 2;
  cellToWorld(&x, &z);
  EXPECT_EQ(w->x, x);
  EXPECT_EQ(w->z, z);
  EXPECT_FLOAT_EQ(w->y, 0.15f);
  EXPECT_EQ(w->modelId, 5);
  EXPECT_EQ(w->facing, 180.0f);
  EXPECT_EQ(w->subStepsLeft, 0);
  EXPECT_EQ(w->state, npcWander);

  // EventTest's SetUp does not empty g_started, so entries of an earlier test could still be
  // there.
  g_started.clear();
  g_fieldHooks.startEvent = eventtest::recordEvent;
  spawnLeaderAt(1, 2);
  frame({KEY_RETURN});
  EXPECT_EQ(g_started, std::vector<int32_t>{2});
}

// Columns run from 0 to 5 and rows from 0 to 4. Column 6 of row 1 would give index 1 * 6 + 6 = 12,
// which is column 0 of row 2, so the column needs its own bound. Flag 4 shows that the script goes
// on after the refusal.
TEST_F(NpcCommand, ACellOffTheMapPlacesNothingButTheArgumentsAreRead) {
  for (const char* cell : {"6,1", "1,5", "100,100"}) {
    SCOPED_TRACE(cell);
    g_eventFlags[4] = 0;
    start(std::string("#32,5,2,0,") + cell + ",180,#2,4,@");
    frames(4);
    EXPECT_FALSE(running());
    EXPECT_EQ(firstCharacter(), nullptr);
    EXPECT_EQ(g_eventFlags[4], 1u);
  }
}

}  // namespace
