// The team swap and the team switch: home cells, the leaving order, the
// character team coming back when the monster team is wiped out, the
// arriving phase with too few free slots, the roster grid with its
// four-pick limit, and a monster team called in with command 7 and sent
// back with command 8.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle_actions_util.h"
#include "battle/battle_camera.h"
#include "battle/team_swap.h"
#include "battle/team_switch.h"
#include "battle/turn_flow.h"
#include "state/party.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::runningUnitIn;
using battletest::setKeys;
using battletest::unitsOfSide;

// Every test starts from the base set-up plus a reset monster roster, so the entries a test works
// with are those it lends itself. The states are driven in two ways: key() calls one unit state
// directly, while the longer tests run whole frames of a real battle.
class Team : public BattleActionTest {
 protected:
  void SetUp() override {
    BattleActionTest::SetUp();
    resetMonsterRoster();
  }
  // The return type has to be void because ASSERT_EQ returns from the function it stands in. A
  // failed loan therefore ends this helper but not the test that called it. The tests count on ids
  // landing in entries 0, 1, 2 and so on, in the order given.
  static void lendMonsters(std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) ASSERT_EQ(addTableMonsterToRoster(id), 1u) << id;
  }
  // One key for a direct call of a state.
  static void key(BattleUnit* unit, int k) {
    // The key is down for exactly one call of the state and released afterwards, so a second key()
    // never starts with the first key still held.
    setKeys({k});
    unit->state(unit);
    battletest::releaseKeys();
  }
};

TEST_F(Team, IncomingUnitsTakeTheFirstFreeHomesBeyondTheSouthEdge) {
  // This unit holds the cell at x 1 in row z -1, while the other one stands a row further back.
  // The arrivals therefore get x 3, then -1, then 5 in row -1: the character at (3, -3) does not
  // block (3, -1).
  placeCharacter(1, 1, -1);
  placeCharacter(3, 3, -3);
  const CharacterRecord records[3] = {g_characterTable[4], g_characterTable[5], g_characterTable[6]};
  spawnTeamAtEdge(nullptr, records, 3);
  const std::vector<std::pair<float, float>> homes = {{3, -1}, {-1, -1}, {5, -1}};
  std::vector<BattleUnit*> arrived;
  // The two characters already standing share the side with the newcomers, so the arrivals are
  // told apart by their z, which is still the entry row.
  for (BattleUnit* u : unitsOfSide(SIDE_PARTY))
    if (u->position.z == TEAM_ENTRY_Z) arrived.push_back(u);
  ASSERT_EQ(arrived.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(arrived[i]->record.id, records[i].id);
    EXPECT_EQ(arrived[i]->home.x, homes[i].first) << i;
    EXPECT_EQ(arrived[i]->home.z, homes[i].second) << i;
    EXPECT_EQ(arrived[i]->position.x, homes[i].first) << i;
    EXPECT_EQ(arrived[i]->heading, 90.0f);
  }
}

TEST_F(Team, TheChoosingUnitLeavesFirstAndTheOthersFollowInSlotOrder) {
  // No battle task: nothing changes.
  BattleUnit* lone = placeCharacter(1, 1, -1);
  // The call has to cope with battleState() being null, and it must not create a battle task by
  // itself.
  startTeamLeaving(lone);
  EXPECT_EQ(battleState(), nullptr);
  killAllTasks();

  setParty({1, 3, 5, 7});
  startRandomBattle();
  const auto party = unitsOfSide(SIDE_PARTY);
  ASSERT_EQ(party.size(), 4u);
  startTeamLeaving(party[2]);
  // The order goes on from the chooser and wraps round: with index 2 choosing it is 2, 3, 0, 1.
  // Entry 4 stays null, so the monsters on the board get no turn while the team walks off.
  const BattleUnit* order[4] = {party[2], party[3], party[0], party[1]};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(battle()->turnList[i], order[i]) << i;
  EXPECT_EQ(battle()->turnList[4], nullptr);
  EXPECT_EQ(battle()->swapPhase, static_cast<uint32_t>(SWAP_LEAVING));
  EXPECT_EQ(battle()->state, panToCurrentUnit);
}

TEST_F(Team, AWipedOutMonsterTeamBringsTheCharactersBack) {
  lendMonsters({0, 3});
  setParty({1, 3});
  startRandomBattle();
  ASSERT_TRUE(runUntil([&] { return battle()->state == runBattleTurn; }, 200));
  // The monster team stands on the board in the characters' place and is
  // wiped out.
  g_monsterTeamCount = 2;
  // The team is filled by hand because no menu has run here. The count above must match the
  // records copied, entries 0 and 1 of the roster.
  copyCharacterRecord(g_monsterTeam[0], g_monsterRoster[0].record);
  copyCharacterRecord(g_monsterTeam[1], g_monsterRoster[1].record);
  battle()->teamOnBoard = TEAM_MONSTERS;
  // Clearing alive makes each unit's own update free its slot. The battle's check then finds the
  // side empty, and since teamOnBoard names the monster team it calls the characters in instead of
  // ending the battle as a defeat.
  for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) u->alive = 0;
  for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS)) u->state = holdUnitIdle;
  frames(1);
  EXPECT_EQ(battle()->teamOnBoard, static_cast<uint32_t>(TEAM_CHARACTERS));
  EXPECT_EQ(battle()->swapPhase, static_cast<uint32_t>(SWAP_ARRIVING));
  EXPECT_EQ(battle()->gameOver, 0u);
  // Two units, not four: the fallen ones have left their slots and only the newly spawned pair is
  // counted.
  ASSERT_EQ(unitsOfSide(SIDE_PARTY).size(), 2u);
  for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) EXPECT_EQ(u->position.z, TEAM_ENTRY_Z);
  frames(2);
  EXPECT_FALSE(battletest::messageOpen());  // the empty window closed itself
  ASSERT_TRUE(runUntil([&] { return battle()->swapPhase == SWAP_NONE; }, 1000));
  EXPECT_EQ(battle()->firstSide, SIDE_PARTY);
  EXPECT_TRUE(battletest::battleRunning());
  // The distance is exactly zero, so the walk has to end on the home cell itself and not merely
  // close to it.
  for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) EXPECT_EQ(groundDistance(u->position, u->home), 0.0f);
}

// With only one free slot left, one of the two arriving units is spawned:
// the phase ends once that one is home.
TEST_F(Team, TheArrivingPhaseEndsWhenEveryUnitThatCouldBeSpawnedIsHome) {
  lendMonsters({0, 3});
  setParty({1});
  startRandomBattle();
  ASSERT_TRUE(runUntil([&] { return battle()->state == runBattleTurn; }, 200));
  // The character team has walked off; the battle checks nothing meanwhile.
  battle()->state = nullptr;
  // With the battle's state null, this frame frees the units without the empty side being taken
  // for a defeat.
  for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) u->alive = 0;
  frames(1);
  g_monsterTeamCount = 2;
  copyCharacterRecord(g_monsterTeam[0], g_monsterRoster[0].record);
  copyCharacterRecord(g_monsterTeam[1], g_monsterRoster[1].record);
  // All shared slots are taken first and then the last one is emptied, which leaves room for
  // exactly one of the two team members.
  battletest::fillSharedSlots();
  g_taskPool[SLOT_SHARED_END - 1] = TaskSlot{};
  for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS)) u->state = holdUnitIdle;
  // A leaving phase with no party unit left on the board is the condition under which the turn
  // state calls the next team in.
  battle()->swapPhase = SWAP_LEAVING;
  battle()->state = runBattleTurn;
  frames(1);
  ASSERT_EQ(unitsOfSide(SIDE_PARTY).size(), 1u);
  EXPECT_EQ(battle()->swapPhase, static_cast<uint32_t>(SWAP_ARRIVING));
  ASSERT_TRUE(runUntil([&] { return battle()->swapPhase == SWAP_NONE; }, 1000));
  EXPECT_EQ(battle()->teamOnBoard, static_cast<uint32_t>(TEAM_MONSTERS));
  // The team count is 2 but only one unit exists. A phase that waited for the full count would
  // never end, so it has to compare with the units really spawned.
  EXPECT_EQ(countUnitsAtHome(), 1);
}

TEST_F(Team, TheGridHoldsOkCancelAndTheTenEntriesInFixedCells) {
  BattleUnit* unit = placeCharacter(1, 1, -1);
  openTeamSwitchMenu(unit);
  EXPECT_EQ(unit->state, runTeamSwitchMenu);
  // Rows 0 and 1 lose their first column to OK and cancel, so there the entry is 2 * row + column
  // - 1; below them it is 3 * row + column - 2. Column 2 of row 1 gives 3, and column 0 of row 2
  // gives 4.
  const int32_t want[TEAM_GRID_ROWS][TEAM_GRID_COLUMNS] = {
      {TEAM_CELL_OK, 0, 1}, {TEAM_CELL_CANCEL, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  for (int32_t r = 0; r < TEAM_GRID_ROWS; ++r)
    for (int32_t c = 0; c < TEAM_GRID_COLUMNS; ++c) {
      g_teamSwitchMenu.column = c;
      g_teamSwitchMenu.row = r;
      EXPECT_EQ(teamSwitchCell(&g_teamSwitchMenu), want[r][c]) << c << "," << r;
    }
  // The cursor wraps both ways.
  g_teamSwitchMenu.column = 0;
  g_teamSwitchMenu.row = 0;
  key(unit, KEY_LEFT);
  key(unit, KEY_UP);
  EXPECT_EQ(g_teamSwitchMenu.column, 2);
  EXPECT_EQ(g_teamSwitchMenu.row, 3);
}

TEST_F(Team, AtMostFourMonstersArePickedAndOnlyEntriesInUse) {
  lendMonsters({0, 1, 2, 3, 4, 5});
  BattleUnit* unit = placeCharacter(1, 1, -1);
  openTeamSwitchMenu(unit);
  // The cursor is set directly instead of being walked there, and the sounds are cleared before
  // the press, so a requested sound belongs to this confirm alone.
  auto confirmOn = [&](int32_t column, int32_t row) {
    g_teamSwitchMenu.column = column;
    g_teamSwitchMenu.row = row;
    battletest::clearSounds();
    key(unit, KEY_RETURN);
  };
  confirmOn(0, 0);  // OK with no pick
  EXPECT_TRUE(battletest::soundRequested(SOUND_FAIL));
  EXPECT_EQ(unit->state, runTeamSwitchMenu);
  confirmOn(2, 3);  // entry 9: empty
  EXPECT_TRUE(battletest::soundRequested(SOUND_FAIL));
  for (auto [c, r] : {std::pair{1, 0}, {2, 0}, {1, 1}, {2, 1}}) confirmOn(c, r);  // entries 0..3
  EXPECT_EQ(countChosenMonsters(), 4);
  confirmOn(0, 2);  // entry 4: a fifth pick
  EXPECT_TRUE(battletest::soundRequested(SOUND_FAIL));
  EXPECT_EQ(g_monsterRoster[4].chosen, 0u);
  // Confirming on an entry that is already chosen takes the pick back, which brings the count from
  // 4 to 3 and makes room for entry 4.
  confirmOn(1, 0);  // entry 0 unpicked
  confirmOn(0, 2);  // now entry 4 fits
  EXPECT_EQ(g_monsterRoster[4].chosen, 1u);
  EXPECT_EQ(countChosenMonsters(), 4);
  confirmOn(0, 0);  // OK
  EXPECT_EQ(unit->state, confirmTeamSwitch);
  EXPECT_EQ(g_monsterTeamCount, 4);
  key(unit, KEY_RETURN);  // no: back to the grid, the picks kept
  EXPECT_EQ(unit->state, runTeamSwitchMenu);
  EXPECT_EQ(countChosenMonsters(), 4);
  // Escape drops the picks as it leaves for the command menu, whereas answering no in the
  // confirmation box keeps them.
  key(unit, KEY_ESCAPE);
  EXPECT_EQ(unit->state, runCommandMenu);
  EXPECT_EQ(countChosenMonsters(), 0);
}

TEST_F(Team, ThePickedEntriesBecomeTheTeamInEntryOrder) {
  lendMonsters({0, 1, 2, 3, 4});
  g_monsterRoster[1] = RosterEntry{};  // a free entry between used ones
  // A blank entry has rosterIndex 0, which would name entry 0, so the entry's own index is put
  // back.
  g_monsterRoster[1].record.rosterIndex = 1;
  // The picks are made in the order 4, 2, 0 to show that the team follows the entry order and not
  // the order of picking.
  g_monsterRoster[4].chosen = 1;
  g_monsterRoster[2].chosen = 1;
  g_monsterRoster[0].chosen = 1;
  g_monsterTeamCount = countChosenMonsters();
  copyChosenMonstersToTeam();
  ASSERT_EQ(g_monsterTeamCount, 3);
  const uint32_t entries[3] = {0, 2, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_monsterTeam[i].id, g_monsterRoster[entries[i]].record.id);
    EXPECT_EQ(g_monsterTeam[i].rosterIndex, entries[i]);
    EXPECT_EQ(g_monsterTeam[i].side, SIDE_PARTY);
  }
  // Id 0 is also a real monster, so it alone does not prove the place empty; the hpMax of 0 does.
  EXPECT_EQ(g_monsterTeam[3].id, 0u);
  EXPECT_EQ(g_monsterTeam[3].hpMax, 0);
}

TEST_F(Team, CommandSevenCallsTheMonsterTeamAndCommandEightSendsItBack) {
  lendMonsters({0, 3});
  setParty({1});
  g_partyTable[0].hp = 150;
  startRandomBattle();
  BattleUnit* hero = waitForCommandMenu();
  ASSERT_NE(hero, nullptr);
  chooseCommand(hero, COMMAND_TEAM_SWITCH);
  ASSERT_EQ(hero->state, runTeamSwitchMenu);
  // The cursor starts on OK. Right and return pick entry 0, then entry 1; the third right wraps
  // back to OK, and return confirms the team.
  for (int k : {KEY_RIGHT, KEY_RETURN, KEY_RIGHT, KEY_RETURN, KEY_RIGHT, KEY_RETURN}) press(k);
  ASSERT_EQ(hero->state, confirmTeamSwitch);
  // The confirmation box opens on no, so down is needed before return.
  press(KEY_DOWN);
  press(KEY_RETURN);
  ASSERT_TRUE(runUntil([&] { return battle()->teamOnBoard == TEAM_MONSTERS && battle()->swapPhase == SWAP_NONE; }, 2000));
  EXPECT_EQ(g_partyTable[0].hp, 150);  // written back as it walked off
  const auto team = unitsOfSide(SIDE_PARTY);
  ASSERT_EQ(team.size(), 2u);
  EXPECT_EQ(team[0]->record.id, 0u);
  EXPECT_EQ(team[1]->record.id, 3u);

  BattleUnit* monster = nullptr;
  // Other turns and messages may come before a lent monster gets its command menu. Each pass waits
  // for a menu, a message or the end of the battle, so an early end fails at once instead of using
  // up the frame limit. A closed message costs one of the 20 passes.
  for (int turn = 0; turn < 20 && !monster; ++turn) {
    ASSERT_TRUE(runUntil([&] { return runningUnitIn(runCommandMenu) != nullptr || battletest::messageOpen() || !battletest::battleRunning(); }, 3000));
    ASSERT_TRUE(battletest::battleRunning());
    if (battletest::messageOpen()) {
      ASSERT_TRUE(closeMessages());
      continue;
    }
    monster = runningUnitIn(runCommandMenu);
  }
  ASSERT_NE(monster, nullptr);
  ASSERT_EQ(monster->record.classId, 5u);
  // Read while the unit is still on the board, because its slot is given up when it walks off. The
  // hp of 33 set next must then turn up in this roster entry.
  const uint32_t entry = monster->record.rosterIndex;
  monster->record.hp = 33;
  chooseCommand(monster, COMMAND_RETURN);
  ASSERT_EQ(monster->state, confirmTeamReturn);
  press(KEY_DOWN);
  press(KEY_RETURN);
  EXPECT_EQ(battle()->swapPhase, static_cast<uint32_t>(SWAP_LEAVING));
  ASSERT_TRUE(runUntil([&] { return battle()->teamOnBoard == TEAM_CHARACTERS && battle()->swapPhase == SWAP_NONE; }, 2000));
  EXPECT_EQ(g_monsterRoster[entry].record.hp, 33);
  ASSERT_EQ(unitsOfSide(SIDE_PARTY).size(), 1u);
  EXPECT_EQ(unitsOfSide(SIDE_PARTY)[0]->record.id, 1u);
}

}  // namespace
