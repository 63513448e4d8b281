// The battle task's states: the intro and its tally, the turn list, the
// checks after an action, the keys of the turn state and the pause box.
#include <gtest/gtest.h>

#include "battle/battle_test_util.h"
#include "battle/battle_camera.h"
#include "battle/turn_flow.h"
#include "render/glyph_codes.h"
#include "render/message_window.h"
#include "sound/sound.h"

namespace {

using battletest::BattleTest;
using battletest::battleRunning;
using battletest::messageOpen;
using battletest::unitsOfSide;

// The pointer leads into the window's task slot, so it is good only while the window stays open;
// it is null when no window is open.
MessageWindowWork* window() {
  return messageOpen() ? taskWork<MessageWindowWork>(&g_taskPool[SLOT_MESSAGE_WINDOW]) : nullptr;
}

// The lines the window shows and holds, in order.
std::vector<GlyphLine> windowLines() {
  // A line whose first glyph is 0 counts as unused and is left out. A line holding just a blank
  // glyph has a nonzero code and is kept, which is how the intro's two blank lines come to be
  // counted.
  std::vector<GlyphLine> lines;
  const MessageWindowWork* w = window();
  if (!w) return lines;
  for (const GlyphLine& l : w->shownLines)
    if (l.codes[0]) lines.push_back(l);
  for (const GlyphLine& l : w->queuedLines)
    if (l.codes[0]) lines.push_back(l);
  return lines;
}

// The first glyph is enough to tell the expected lines apart, so the order of the lines can be
// checked without comparing whole texts.
std::vector<uint32_t> lineHeads() {
  std::vector<uint32_t> heads;
  for (const GlyphLine& l : windowLines()) heads.push_back(l.codes[0]);
  return heads;
}

// The tests either call a battle state by hand or set the controller's updateOn and run frames. In
// both cases setUpBattle first replaces the monsters that startBattle placed, so each test knows
// exactly who is on the board.
class TurnFlow : public BattleTest {
 protected:
  // A battle stopped right after its set-up, with the given monsters on
  // cells of the far rows; the battle task's own update runs the states.
  BattleState* setUpBattle(const std::vector<uint32_t>& monsterIds) {
    // This has to come before startBattle: the battle then rests at its set-up until a test
    // switches the controller's update on.
    setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
    EXPECT_EQ(startBattle(0), 1u);
    for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS)) forgetAndFree(m);
    int i = 0;
    for (uint32_t id : monsterIds) {
      // Twelve monsters fit in a row: index 0 takes cell (3, 3), index 11 cell (14, 3), and index
      // 12 starts the next row at (3, 4).
      float x = static_cast<float>(3 + i % 12), z = static_cast<float>(3 + i / 12);
      convertCell(&x, &z);
      spawnUnit(g_monsterTable[id], x, UNIT_GROUND_Y, z, 270.0f);
      // The modulo keeps the index inside monsterIds; with more monsters than it holds, later ids
      // overwrite the first ones.
      battle()->monsterIds[i % BATTLE_MONSTERS_MAX] = static_cast<int32_t>(id);
      ++i;
    }
    g_battleMonsterCount = static_cast<int32_t>(monsterIds.size());
    return battle();
  }
  // forgetUnit runs first so that nothing still refers to the unit when its slot is given up. The
  // unit does not sink, so no rewards are added and no record is written back; a test that wants
  // rewards adds them itself.
  static void forgetAndFree(BattleUnit* u) {
    forgetUnit(u);
    g_taskPool[unitSlotIndex(u)].inUse = 0;
  }
  // Cells are 2.0 apart and z falls as the row number grows: cell (3, 3) becomes x -11, z 11.
  static void convertCell(float* x, float* z) {
    *x = 2.0f * *x - 17.0f;
    *z = 17.0f - 2.0f * *z;
  }
  // Runs until the battle's state is the turn state with every unit idle.
  void reachIdleTurn() {
    // The intro may stop at its message window, which has to be closed before the turn state is
    // reached. The units are then set idle so that a turn already begun does not go on.
    ASSERT_TRUE(runUntil([] { return messageOpen() || battle()->state == runBattleTurn; }, 200));
    if (messageOpen()) {
      ASSERT_TRUE(closeMessages());
    }
    ASSERT_TRUE(runUntil([] { return battle()->state == runBattleTurn; }, 200));
    for (BattleUnit* u : unitsOfSide(0)) u->state = holdUnitIdle;
    for (BattleUnit* u : unitsOfSide(1)) u->state = holdUnitIdle;
  }
};

TEST_F(TurnFlow, TheIntroRaisesTheCameraThenNamesTheMonstersMet) {
  for (uint32_t first : {0u, 1u}) {
    SCOPED_TRACE(first);
    killAllTasks();
    BattleState* b = setUpBattle({1, 0, 1, 4});
    b->firstSide = first;
    g_taskPool[SLOT_BATTLE_CONTROLLER].updateOn = 1;
    // The camera height reaches 60 on frame 55, and the window opens in that same frame; frame 54
    // must still show 59 and no window.
    frames(54);
    EXPECT_FALSE(messageOpen());
    EXPECT_EQ(b->eye[1], 59.0f);
    frames(1);
    ASSERT_TRUE(messageOpen());
    EXPECT_EQ(b->eye[1], 60.0f);
    EXPECT_EQ(b->state, selectNextBattleUnit);
    // Opening line, two blank lines, then one line per kind in id order.
    const uint32_t opening = first ? glyphs::codeOf(U'先') : glyphs::codeOf(U'敵');
    const uint32_t blank = glyphs::codeOf(U'　');
    // The monsters were met as 1, 0, 1, 4, yet the lines follow the id order 0, 1, 4, and the two
    // of kind 1 share one line.
    const std::vector<uint32_t> want = {opening, blank, blank, g_monsterTable[0].nameGlyphs[0],
                                        g_monsterTable[1].nameGlyphs[0],
                                        g_monsterTable[4].nameGlyphs[0]};
    EXPECT_EQ(lineHeads(), want);
    EXPECT_EQ(b->kindTally.counts[1], 2);
    // The count follows the name and its one-glyph suffix.
    const GlyphLine tally = windowLines().at(4);
    int n = 0;
    while (n < 10 && g_monsterTable[1].nameGlyphs[n]) ++n;
    EXPECT_EQ(tally.codes[n], glyphs::codeOf(U'が'));
    EXPECT_EQ(tally.codes[n + 1], 5u);  // the digit 2
  }
}

TEST_F(TurnFlow, TheTurnListTakesTheFirstSideFirstAndSharesItsLastEntryWhenFull) {
  BattleState* b = setUpBattle({0, 1});
  const auto party = unitsOfSide(SIDE_PARTY);
  const auto monsters = unitsOfSide(SIDE_MONSTERS);
  // Two members and two monsters fill entries 0 to 3, so entry 2 is the first of the other side
  // and entry 4 stays null.
  buildTurnOrder(b, SIDE_PARTY);
  EXPECT_EQ(b->turnList[0], party[0]);
  EXPECT_EQ(b->turnList[2], monsters[0]);
  EXPECT_EQ(b->turnList[4], nullptr);
  buildTurnOrder(b, SIDE_MONSTERS);
  EXPECT_EQ(b->turnList[0], monsters[0]);
  EXPECT_EQ(b->turnList[2], party[0]);

  // Four members and eight monsters: the ninth and tenth found share the
  // last entry, and the one found last keeps it.
  setParty({1, 3, 5, 7});
  killAllTasks();
  // Twelve units compete for ten entries. The party takes 0 to 3 and the first five monsters 4 to
  // 8; the last three all fall to entry 9, where all[7] remains, so all[5] and all[6] are not in
  // this list.
  b = setUpBattle({0, 1, 2, 0, 1, 2, 0, 1});
  buildTurnOrder(b, SIDE_PARTY);
  const auto all = unitsOfSide(SIDE_MONSTERS);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(b->turnList[8], all[4]);
  EXPECT_EQ(b->turnList[9], all[7]);
}

TEST_F(TurnFlow, TheNextUnitSkipsTheDeadAndAnEmptyListIsRebuilt) {
  BattleState* b = setUpBattle({0, 1});
  const auto party = unitsOfSide(SIDE_PARTY);
  const auto monsters = unitsOfSide(SIDE_MONSTERS);
  clearTurnList(b);
  // The gaps before and between the two entries check that empty places are passed over. Entry 3
  // is dead and is cleared as it is skipped; entry 5 is taken and cleared too.
  b->turnList[3] = party[1];
  b->turnList[5] = monsters[0];
  party[1]->alive = 0;
  selectNextBattleUnit(b);
  EXPECT_EQ(b->currentUnit, monsters[0]);
  EXPECT_EQ(monsters[0]->state, awaitUnitTurn);
  EXPECT_EQ(b->state, panToCurrentUnit);
  EXPECT_EQ(b->turnList[3], nullptr);
  EXPECT_EQ(b->turnList[5], nullptr);

  party[1]->alive = 1;
  b->state = selectNextBattleUnit;
  // With the list empty this call only rebuilds it: no unit is current and the state stays the
  // same, so the choice falls to the next call.
  selectNextBattleUnit(b);
  EXPECT_EQ(b->currentUnit, nullptr);
  EXPECT_EQ(b->state, selectNextBattleUnit);
  EXPECT_EQ(b->turnList[0], party[0]);  // rebuilt, first side first
  // While escaping only side 0 is listed.
  b->escaping = 1;
  rebuildTurnList(b);
  EXPECT_EQ(b->turnList[0], party[0]);
  EXPECT_EQ(b->turnList[2], nullptr);
}

TEST_F(TurnFlow, TheChecksAfterAnActionDecideByTheSidesLeft) {
  struct Case {
    const char* name;
    bool partyLeft, monstersLeft, escaping;
    uint32_t team;
    BattleStateFn next;
    uint32_t gameOver;
  };
  // When no party unit is left, escaping decides first and ends the battle without a game over.
  // Otherwise the team on the board decides: the characters' loss is a defeat, the monster team's
  // loss brings the characters back and the battle goes on.
  const Case cases[] = {
      {"victory", true, false, false, TEAM_CHARACTERS, finishBattleTask, 0},
      {"goes on", true, true, false, TEAM_CHARACTERS, selectNextBattleUnit, 0},
      {"defeat", false, true, false, TEAM_CHARACTERS, finishBattleTask, 1},
      {"escaped", false, true, true, TEAM_CHARACTERS, finishBattleTask, 0},
      {"monster team escaped", false, true, true, TEAM_MONSTERS, finishBattleTask, 0},
      {"monster team beaten", false, true, false, TEAM_MONSTERS, selectNextBattleUnit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // The count is cleared for each case so that no team from an earlier one carries over.
    g_monsterTeamCount = 0;
    BattleState* b = setUpBattle({0});
    b->escaping = c.escaping ? 1 : 0;
    b->teamOnBoard = c.team;
    if (!c.partyLeft) {
      for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) forgetAndFree(u);
    }
    if (!c.monstersLeft) {
      for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS)) forgetAndFree(u);
    }
    checkAfterAction(b);
    EXPECT_EQ(b->state, c.next);
    EXPECT_EQ(b->gameOver, c.gameOver);
    if (c.next == finishBattleTask) {
      EXPECT_TRUE(messageOpen());
    }
    if (c.team == TEAM_MONSTERS && !c.escaping) {
      // The character team comes back from the south edge.
      EXPECT_EQ(b->teamOnBoard, TEAM_CHARACTERS);
      EXPECT_EQ(b->swapPhase, SWAP_ARRIVING);
      // The case removed every party unit, so both units found here were spawned by the check
      // itself, and they are already first in the turn list.
      EXPECT_EQ(unitsOfSide(SIDE_PARTY).size(), 2u);
      EXPECT_EQ(b->turnList[0], unitsOfSide(SIDE_PARTY)[0]);
    }
  }
}

TEST_F(TurnFlow, AShiftOnTheFrameOfAVictoryDoesNotPauseAndTheGoldIsPaidOnce) {
  g_gold = 1000;
  BattleState* b = setUpBattle({0, 1});
  g_taskPool[SLOT_BATTLE_CONTROLLER].updateOn = 1;
  reachIdleTurn();
  // The rewards are read from the unit's record, so they are added before its slot is freed. The
  // comma keeps both calls inside the loop.
  for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS)) addBattleRewards(m->record), forgetAndFree(m);
  // The key goes down in the very frame in which the turn state finds no monsters left. The end of
  // the battle must win over the pause, and the 40 gold must be paid once, not again when the task
  // finishes.
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_SHIFT});
  frames(1);
  EXPECT_EQ(b->state, finishBattleTask);
  EXPECT_EQ(g_gold, 1040);
  ASSERT_TRUE(closeMessages());
  ASSERT_TRUE(runUntil([] { return !battleRunning(); }, 5));
  EXPECT_EQ(g_gold, 1040);
}

TEST_F(TurnFlow, ThePauseBoxContinuesOrLeavesForTheTitleWithoutRewards) {
  g_gold = 1000;
  BattleState* b = setUpBattle({0});
  g_taskPool[SLOT_BATTLE_CONTROLLER].updateOn = 1;
  reachIdleTurn();
  BattleUnit* busy = unitsOfSide(SIDE_PARTY)[0];
  busy->state = awaitUnitTurn;  // keeps the battle going
  press(KEY_SHIFT);
  EXPECT_EQ(b->state, runBattlePauseChoice);
  const int slot = unitSlotIndex(busy);
  // The pause stops the units' updates, and continuing has to switch them on again; otherwise the
  // battle would resume with units that never act.
  EXPECT_EQ(g_taskPool[slot].updateOn, 0u);
  press(KEY_RETURN);  // continue
  EXPECT_EQ(b->state, runBattleTurn);
  EXPECT_EQ(g_taskPool[slot].updateOn, 1u);
  EXPECT_EQ(b->pauseCursor, 0);

  press(KEY_SHIFT);
  press(KEY_DOWN);
  EXPECT_EQ(b->pauseCursor, 1);
  // There are rewards waiting, so the unchanged gold shows that leaving for the title drops them.
  for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS)) addBattleRewards(m->record);
  press(KEY_RETURN);  // to the title
  EXPECT_FALSE(battleRunning());
  EXPECT_TRUE(g_taskPool[SLOT_TITLE_SCREEN].inUse);
  EXPECT_EQ(g_gold, 1000);
}

TEST_F(TurnFlow, TheAKeyEndsAutoBattleWithItsSound) {
  BattleState* b = setUpBattle({0});
  g_taskPool[SLOT_BATTLE_CONTROLLER].updateOn = 1;
  reachIdleTurn();
  unitsOfSide(SIDE_PARTY)[0]->state = awaitUnitTurn;
  // The key only switches auto battle off: from 0 it stays 0 and does not turn on, and the sound
  // is requested in both cases.
  for (uint32_t before : {0u, 1u}) {
    b->autoBattle = before;
    h.holdKeysInFrame(g_frameCounter + 1, {KEY_A});
    frames(1);
    EXPECT_EQ(b->autoBattle, 0u);
    EXPECT_EQ(g_soundRequests[SOUND_TUM].requested, 1u);
    frames(1);
  }
}

}  // namespace
