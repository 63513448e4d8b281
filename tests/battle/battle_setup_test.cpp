// The battle's set-ups (random, event and scripted), the end of a battle
// and the script commands that start one.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "battle/arena.h"
#include "battle/battle_test_util.h"
#include "battle/turn_flow.h"
#include "event/event_runner.h"
#include "field/map_data.h"
#include "render/camera.h"
#include "sound/sound.h"

namespace {

using battletest::BattleTest;
using battletest::battleRunning;
using battletest::unitsOfSide;

std::pair<int, int> cellOf(const BattleUnit* u) {
  return {static_cast<int>(u->position.x + 17.0f) / 2, static_cast<int>(17.0f - u->position.z) / 2};
}

class BattleSetup : public BattleTest {
 protected:
  // Writes event 1 of the map and a runner reading it from the start.
  static EventRunnerWork scriptRunner(const std::string& text) {
    g_eventCount = 1;
    std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
    std::memcpy(g_eventTexts, text.data(), text.size());
    EventRunnerWork w{};
    w.eventIndex = 0;
    return w;
  }
  // The side leaves the board at once and every other unit's action ends, so
  // the battle checks its outcome in the next frame.
  void defeatSide(uint32_t side) {
    ASSERT_TRUE(runUntil([] { return battleState()->state == runBattleTurn; }, 200));
    for (BattleUnit* u : unitsOfSide(side)) u->alive = 0;
    for (BattleUnit* u : unitsOfSide(1 - side)) u->state = holdUnitIdle;
  }
  bool musicPlaying(int id) {
    const auto* b = h.audio.device()->buffer(g_soundBuffers[id]);
    return b && b->playing && b->looping;
  }
};

TEST_F(BattleSetup, RandomBattlesPlaceOneToSixMonstersOfTheKindsRowOnDistinctFarCells) {
  std::set<int> counts;
  int monstersFirst = 0;
  constexpr int BATTLES = 200;
  for (int kind = 0; kind <= 5; ++kind) {
    g_encounterKind = kind;
    const int row = kind <= 1 ? 0 : kind >= 4 ? 3 : kind - 1;
    for (uint32_t seed = 1; seed <= BATTLES; ++seed) {
      killAllTasks();
      seedRandom(seed * 7919u);
      ASSERT_EQ(startBattle(0), 1u);
      const auto monsters = unitsOfSide(SIDE_MONSTERS);
      ASSERT_GE(monsters.size(), 1u);
      ASSERT_LE(monsters.size(), 6u);
      ASSERT_EQ(static_cast<int>(monsters.size()), g_battleMonsterCount);
      counts.insert(g_battleMonsterCount);
      std::set<std::pair<int, int>> cells;
      for (size_t i = 0; i < monsters.size(); ++i) {
        const BattleUnit* m = monsters[i];
        const auto [c, r] = cellOf(m);
        EXPECT_TRUE(c >= 3 && c <= 14 && r >= 3 && r <= 7) << c << "," << r;
        EXPECT_EQ(m->position.y, 0.15f);
        EXPECT_EQ(m->heading, 270.0f);
        cells.insert({c, r});
        EXPECT_EQ(m->record.id / 3, static_cast<uint32_t>(row)) << "kind " << kind;
        EXPECT_EQ(battle()->monsterIds[i], static_cast<int32_t>(m->record.id));
      }
      EXPECT_EQ(cells.size(), monsters.size());
      if (kind == 1) monstersFirst += battle()->firstSide == SIDE_MONSTERS ? 1 : 0;
      EXPECT_EQ(battle()->scripted, 0u);
      EXPECT_EQ(battle()->eye[1], BATTLE_START_EYE_HEIGHT);
    }
  }
  EXPECT_EQ(counts.size(), 6u);
  // About one battle in four, over these seeds.
  EXPECT_GT(monstersFirst, BATTLES / 8);
  EXPECT_LT(monstersFirst, BATTLES * 3 / 8);
}

TEST_F(BattleSetup, EachMemberStandsOnItsPartyCellFacingTheMonsters) {
  const int cells[4][2] = {{8, 10}, {9, 10}, {9, 11}, {8, 11}};
  for (int n = 0; n <= 6; ++n) {
    SCOPED_TRACE(n);
    killAllTasks();
    setParty({1, 3, 5, 7});
    g_partyCount = n;  // a count above four can come from a save
    ASSERT_EQ(startBattle(0), 1u);
    const auto party = unitsOfSide(SIDE_PARTY);
    ASSERT_EQ(static_cast<int>(party.size()), n > 4 ? 4 : n);
    for (size_t i = 0; i < party.size(); ++i) {
      EXPECT_EQ(cellOf(party[i]), std::make_pair(cells[i][0], cells[i][1]));
      EXPECT_EQ(party[i]->heading, 90.0f);
      EXPECT_EQ(party[i]->record.id, g_partyTable[i].id);
    }
  }
}

TEST_F(BattleSetup, ASecondBattleIsRefusedWhileOneRuns) {
  ASSERT_EQ(startBattle(0), 1u);
  const int units = static_cast<int>(unitsOfSide(0).size() + unitsOfSide(1).size());
  EXPECT_EQ(startBattle(0), 0u);
  EXPECT_EQ(static_cast<int>(unitsOfSide(0).size() + unitsOfSide(1).size()), units);
}

TEST_F(BattleSetup, AScriptedBattlePlacesTheListedMonstersAndRefusesBadIdsAndCells) {
  struct Case {
    const char* script;
    int count;                                  // g_battleMonsterCount
    std::vector<std::pair<uint32_t, std::pair<int, int>>> placed;  // id, cell
  };
  const Case cases[] = {
      {"2,4,5,3,12,9,4,", 2, {{4, {5, 3}}, {12, {9, 4}}}},
      // Two on one cell are both placed.
      {"2,0,8,8,1,8,8,", 2, {{0, {8, 8}}, {1, {8, 8}}}},
      // A count outside 1..6 reads one monster.
      {"0,3,6,6,", 1, {{3, {6, 6}}}},
      {"9,3,6,6,", 1, {{3, {6, 6}}}},
      // Ids outside the table are not placed; cells off the arena come onto its edge.
      {"3,15,5,5,999999,6,6,2,40,99,", 3, {{2, {17, 17}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    killAllTasks();
    EventRunnerWork runner = scriptRunner(c.script);
    startScriptedBattle(&runner);
    ASSERT_TRUE(battleRunning());
    EXPECT_EQ(battle()->scripted, 1u);
    EXPECT_EQ(battle()->firstSide, 0u);
    EXPECT_EQ(g_battleMonsterCount, c.count);
    const auto monsters = unitsOfSide(SIDE_MONSTERS);
    ASSERT_EQ(monsters.size(), c.placed.size());
    uint32_t gold = 0, experience = 0;
    for (size_t i = 0; i < monsters.size(); ++i) {
      EXPECT_EQ(monsters[i]->record.id, c.placed[i].first);
      EXPECT_EQ(cellOf(monsters[i]), c.placed[i].second);
      gold += g_monsterTable[c.placed[i].first].gold;
      experience += static_cast<uint32_t>(g_monsterTable[c.placed[i].first].experience);
    }
    // A scripted battle's rewards are counted at its set-up.
    EXPECT_EQ(battle()->goldWon, gold);
    EXPECT_EQ(battle()->expWon, experience);
    // The party goes first: the list holds the members, then the monsters.
    EXPECT_EQ(battle()->turnList[0], unitsOfSide(SIDE_PARTY)[0]);
  }
}

TEST_F(BattleSetup, AScriptedBattleStopsEveryTaskAndIsNotStartedTwice) {
  EventRunnerWork runner = scriptRunner("1,0,8,5,1,1,8,5,");
  startScriptedBattle(&runner);
  ASSERT_TRUE(battleRunning());
  EXPECT_EQ(g_taskPool[0].updateOn, 0u);  // the leader walker
  EXPECT_EQ(g_taskPool[0].drawOn, 0u);
  EXPECT_EQ(g_taskPool[SLOT_BATTLE_CONTROLLER].updateOn, 1u);
  const uint32_t readPos = runner.readPos;
  startScriptedBattle(&runner);
  EXPECT_EQ(unitsOfSide(SIDE_MONSTERS).size(), 1u);
  EXPECT_EQ(runner.readPos, readPos);
}

TEST_F(BattleSetup, AWonRandomBattleGivesTheFieldBackWithItsMusic) {
  WalkerWork* leader = taskWork<WalkerWork>(&g_taskPool[0]);
  leader->x += 0.5f;  // mid-step: a random battle leaves the walkers as they are
  const float x = leader->x;
  startRandomBattle();
  EXPECT_TRUE(musicPlaying(MUSIC_BATTLE));
  defeatSide(SIDE_MONSTERS);
  ASSERT_TRUE(runUntil(battletest::messageOpen, 10));
  ASSERT_TRUE(closeMessages());
  ASSERT_TRUE(runUntil([] { return !battleRunning(); }, 5));
  EXPECT_FALSE(taskGroupExists(UNIT_GROUP));
  EXPECT_FALSE(taskGroupExists(GROUP_ARENA_VIEW));
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
  EXPECT_EQ(g_taskPool[0].drawOn, 1u);
  EXPECT_EQ(leader->x, x);
  EXPECT_TRUE(musicPlaying(MUSIC_FIELD));
  EXPECT_FALSE(musicPlaying(MUSIC_BATTLE));
}

TEST_F(BattleSetup, ADefeatEndsOnTheTitleWithTheOpeningMusic) {
  startRandomBattle();
  defeatSide(SIDE_PARTY);
  ASSERT_TRUE(runUntil(battletest::messageOpen, 10));
  EXPECT_EQ(battle()->gameOver, 1u);
  ASSERT_TRUE(closeMessages());
  ASSERT_TRUE(runUntil([] { return !battleRunning(); }, 5));
  EXPECT_TRUE(g_taskPool[SLOT_TITLE_SCREEN].inUse);
  EXPECT_FALSE(g_taskPool[0].inUse);
  EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
}

// Command 44 from a running event: the walkers go back on their cells and
// the script goes on once the battle is over.
TEST_F(BattleSetup, AnEventBattlePutsTheWalkersBackOnTheirCellsAndTheScriptGoesOn) {
  g_encounterKind = 0;
  WalkerWork* leader = taskWork<WalkerWork>(&g_taskPool[0]);
  const float cx = leader->x, cz = leader->z;
  std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
  const char text[] = "#44,#35,1,";  // the battle, then one more command
  std::memcpy(g_eventTexts, text, sizeof text - 1);
  g_eventCount = 1;
  g_saveAllowed = 0;
  ASSERT_EQ(startEvent(1), 1);
  ASSERT_TRUE(runUntil(battleRunning, 5));
  // Off its cell's centre while the battle runs; the followers elsewhere.
  leader->x += 0.75f;
  leader->z -= 0.5f;
  taskWork<WalkerWork>(&g_taskPool[2])->x += 4.0f;
  // An event battle fights the first row when the map has no kind.
  for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS)) EXPECT_LT(m->record.id, 3u);
  EXPECT_EQ(battle()->returnToMap, 1u);
  EXPECT_EQ(g_taskPool[0].drawOn, 0u);
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_EQ(eventRunnerWork()->step, waitBattleEnd);
  ASSERT_TRUE(runUntil(battletest::messageOpen, 80));
  ASSERT_TRUE(closeMessages());
  defeatSide(SIDE_MONSTERS);
  ASSERT_TRUE(runUntil(battletest::messageOpen, 200));
  ASSERT_TRUE(closeMessages());
  ASSERT_TRUE(runUntil([] { return !battleRunning(); }, 5));
  for (int i = 0; i < WALKER_COUNT; ++i) {
    const WalkerWork* w = taskWork<WalkerWork>(&g_taskPool[i]);
    EXPECT_EQ(w->x, cx) << i;
    EXPECT_EQ(w->z, cz) << i;
    EXPECT_EQ(w->speed, WALK_SPEED);
    EXPECT_EQ(w->state, i == 0 ? leaderWalkState : followerWaitState);
  }
  // The runner left its wait step and read on.
  ASSERT_TRUE(runUntil([] { return g_saveAllowed == 1; }, 5));
}

TEST_F(BattleSetup, CommandFifteenPlacesTheScriptsMonstersAndTheScriptGoesOnAfterIt) {
  std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
  const char text[] = "#15,2,12,8,5,0,3,3,#35,1,";
  std::memcpy(g_eventTexts, text, sizeof text - 1);
  g_eventCount = 1;
  g_saveAllowed = 0;
  ASSERT_EQ(startEvent(1), 1);
  ASSERT_TRUE(runUntil(battleRunning, 5));
  const auto monsters = unitsOfSide(SIDE_MONSTERS);
  ASSERT_EQ(monsters.size(), 2u);
  EXPECT_EQ(monsters[0]->record.id, 12u);
  EXPECT_EQ(cellOf(monsters[1]), std::make_pair(3, 3));
  EXPECT_EQ(battle()->returnToMap, 0u);
  // The runner is stopped with everything else until the battle ends.
  EXPECT_EQ(g_taskPool[SLOT_EVENT_RUNNER].updateOn, 0u);
  ASSERT_TRUE(runUntil(battletest::messageOpen, 80));
  ASSERT_TRUE(closeMessages());
  defeatSide(SIDE_MONSTERS);
  ASSERT_TRUE(runUntil(battletest::messageOpen, 200));
  ASSERT_TRUE(closeMessages());
  ASSERT_TRUE(runUntil([] { return !battleRunning(); }, 5));
  ASSERT_TRUE(runUntil([] { return g_saveAllowed == 1; }, 5));
}

}  // namespace
