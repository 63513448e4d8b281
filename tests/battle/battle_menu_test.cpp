// The battle command menu of each class and the shared target cursor.
#include <gtest/gtest.h>

#include <string>

#include "battle/approach.h"
#include "battle/battle_menu.h"
#include "battle/battle_test_util.h"
#include "sound/sound.h"

namespace {

using battletest::BattleTest;
using battletest::unitsOfSide;

TEST(BattleCommandTable, EachClassListsItsCommandsInMenuOrder) {
  const std::vector<std::vector<int32_t>> rows = {
      {0, 2, 3, 4, 5, 7, 10}, {1, 2, 3, 4, 5, 7, 10},    {0, 1, 2, 3, 4, 5, 7, 10},
      {6, 1, 2, 3, 4, 5, 7, 10}, {0, 2, 3, 4, 8, 10}, {1, 2, 3, 4, 8, 10},
      {0, 1, 2, 3, 4, 8, 10}, {0, 9, 2, 3, 4, 8, 10},
  };
  for (uint32_t cls = 1; cls <= 8; ++cls) {
    const int32_t row = commandRowOf(cls);
    ASSERT_EQ(g_commandCounts[row], static_cast<int32_t>(rows[cls - 1].size())) << cls;
    for (int i = 0; i < COMMAND_ROW_MAX; ++i)
      EXPECT_EQ(g_commandTable[row][i], i < g_commandCounts[row] ? rows[cls - 1][static_cast<size_t>(i)] : -1)
          << cls << ":" << i;
  }
  // A class from a save outside 1..8 gets the first row, never one past the table.
  EXPECT_EQ(commandRowOf(0), 0);
  EXPECT_EQ(commandRowOf(9), 0);
  EXPECT_EQ(commandRowOf(0xFFFFFFFFu), 0);
}

class BattleMenu : public BattleTest {
 protected:
  // A battle whose first party unit has its menu open, its task running.
  BattleUnit* openMenu(uint32_t classId) {
    setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
    EXPECT_EQ(startBattle(0), 1u);
    BattleState* b = battle();
    b->state = nullptr;  // the test drives the unit alone
    BattleUnit* u = unitsOfSide(SIDE_PARTY)[0];
    u->record.classId = classId;
    b->currentUnit = u;
    clearMenuState();
    u->state = runCommandMenu;
    return u;
  }
};

TEST_F(BattleMenu, CommandsNotInTheGameYetRefuseAndTheMenuStays) {
  for (uint32_t cls = 1; cls <= 8; ++cls) {
    const int32_t row = commandRowOf(cls);
    for (int32_t i = 0; i < g_commandCounts[row]; ++i) {
      const int32_t command = g_commandTable[row][i];
      if (command == COMMAND_ATTACK || g_commandStarts[command]) continue;
      SCOPED_TRACE(std::to_string(cls) + ":" + std::to_string(command));
      killAllTasks();
      BattleUnit* u = openMenu(cls);
      g_commandCursor = static_cast<uint32_t>(i);
      press(KEY_Z);
      EXPECT_EQ(u->state, runCommandMenu);
      EXPECT_EQ(u->command, command);
      h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
      frames(1);
      EXPECT_EQ(g_soundRequests[SOUND_FAIL].requested, 1u);
    }
  }
}

TEST_F(BattleMenu, TheCursorWrapsAndAttackOpensTheTargetsOfTheOtherSide) {
  BattleUnit* u = openMenu(5);  // six commands
  spawnUnit(g_monsterTable[0], 9.0f, UNIT_GROUND_Y, 5.0f, 270.0f);  // two foes at least
  press(KEY_UP);
  EXPECT_EQ(g_commandCursor, 5u);
  press(KEY_DOWN);
  EXPECT_EQ(g_commandCursor, 0u);
  press(KEY_RETURN);
  EXPECT_EQ(u->state, chooseAttackTarget);
  const int32_t foes = static_cast<int32_t>(unitsOfSide(SIDE_MONSTERS).size());
  EXPECT_EQ(g_targetCursor.count, foes < 6 ? foes : 6);
  EXPECT_EQ(u->target, u->candidates[0]);
  for (int i = 0; i < g_targetCursor.count; ++i) EXPECT_EQ(u->candidates[i]->record.side, SIDE_MONSTERS);
  // Escape goes back to the menu; the target cursor starts again on the
  // first candidate.
  press(KEY_RIGHT);
  EXPECT_EQ(g_targetCursor.index, 1);
  press(KEY_ESCAPE);
  EXPECT_EQ(u->state, runCommandMenu);
  EXPECT_EQ(g_commandCursor, 0u);
  press(KEY_RETURN);
  EXPECT_EQ(g_targetCursor.index, 0);
  press(KEY_RETURN);  // the first candidate
  EXPECT_EQ(u->state, walkApproachPath);
}

TEST_F(BattleMenu, CandidatesAreSortedByXLargestFirstAndTheCursorWraps) {
  BattleUnit* u = openMenu(1);
  for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS)) g_taskPool[unitSlotIndex(m)].inUse = 0;
  const float xs[5] = {5, 3, 3, -1, 7};  // A, B, C, D, E in slot order
  for (float x : xs) spawnUnit(g_monsterTable[0], x, UNIT_GROUND_Y, 5.0f, 270.0f);
  const auto monsters = unitsOfSide(SIDE_MONSTERS);
  ASSERT_EQ(collectTargetsOfSide(u, SIDE_MONSTERS), 5);
  const int order[5] = {4, 0, 2, 1, 3};  // E, A, C, B, D
  for (int i = 0; i < 5; ++i) EXPECT_EQ(u->candidates[i], monsters[static_cast<size_t>(order[i])]) << i;
  EXPECT_EQ(u->target, monsters[4]);
  EXPECT_EQ(u->candidates[5], nullptr);

  // Seven of a side fill the six places and stop.
  for (int i = 0; i < 2; ++i) spawnUnit(g_monsterTable[0], 9.0f, UNIT_GROUND_Y, 3.0f, 270.0f);
  EXPECT_EQ(collectTargetsOfSide(u, SIDE_MONSTERS), 6);

  g_targetCursor = TargetCursor{0, 5};
  u->state = chooseAttackTarget;
  press(KEY_LEFT);
  EXPECT_EQ(g_targetCursor.index, 4);
  press(KEY_DOWN);
  EXPECT_EQ(g_targetCursor.index, 0);
  press(KEY_RIGHT);
  press(KEY_UP);
  press(KEY_UP);
  EXPECT_EQ(g_targetCursor.index, 4);
  press(KEY_Z);
  EXPECT_EQ(u->target, u->candidates[4]);
}

TEST_F(BattleMenu, AnAttackWithNoFoeLeftKeepsTheMenuSilently) {
  BattleUnit* u = openMenu(1);
  for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS)) g_taskPool[unitSlotIndex(m)].inUse = 0;
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
  frames(1);
  EXPECT_EQ(u->state, runCommandMenu);
  EXPECT_EQ(g_soundRequests[SOUND_FAIL].requested, 0u);
}

}  // namespace
