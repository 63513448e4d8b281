// The unit protocol: turns, skipped turns, poison, dying with its
// write-back or rewards, drawing, and freed units leaving every list.
#include <gtest/gtest.h>

#include "battle/arena.h"
#include "battle/battle_menu.h"
#include "battle/battle_test_util.h"
#include "battle/enemy_tactics.h"
#include "battle/popups.h"
#include "battle/turn_flow.h"
#include "render/resources.h"

namespace {

using battletest::BattleTest;
using battletest::unitsOfSide;

// Battles here have a null state, so no turn is handed on when a unit finishes. Most tests call a
// unit's state by hand, one call standing for one frame, which makes exact frame counts possible.
class Units : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
    ASSERT_EQ(startBattle(0), 1u);
    battle()->state = nullptr;  // the units run alone
  }
  // The loop stops once alive is 0, because a dead unit's state must not be called again. Nothing
  // frees the slot here; that is left to updateUnit.
  static void runUnit(BattleUnit* u, int n) {
    for (int i = 0; i < n && u->alive; ++i) u->state(u);
  }
};

TEST_F(Units, ATurnStartsClearedAndHandsTheUnitToItsController) {
  BattleUnit* p = unitsOfSide(SIDE_PARTY)[0];
  BattleUnit* m = unitsOfSide(SIDE_MONSTERS)[0];
  p->target = m;
  p->candidates[0] = m;
  p->guardBonus = 5;
  // The pending damage lies on the other unit: the start of a turn clears it there too, not just
  // on the unit whose turn it is.
  m->pendingDamage = 3;
  p->state = startUnitTurn;
  runUnit(p, 1);
  EXPECT_EQ(p->target, nullptr);
  EXPECT_EQ(p->candidates[0], nullptr);
  EXPECT_EQ(p->guardBonus, 0.0f);
  EXPECT_EQ(m->pendingDamage, 0.0f);
  EXPECT_EQ(p->waitFrames, 40);
  EXPECT_EQ(p->state, startPlayerTurn);
  runUnit(p, 1);
  EXPECT_EQ(p->state, runCommandMenu);
  m->state = startUnitTurn;
  runUnit(m, 1);
  EXPECT_EQ(m->state, enemyTurnStart);
  // The enemy sits out the 40 frames set at the start of the turn: 39 calls keep it waiting and
  // the 40th moves it on. The party member opened its menu on the next call instead.
  runUnit(m, 39);
  EXPECT_EQ(m->state, enemyTurnStart);
  runUnit(m, 1);
  EXPECT_EQ(m->state, enemyByKind);
  // Party units walk during a team swap.
  battle()->swapPhase = SWAP_LEAVING;
  p->state = startUnitTurn;
  runUnit(p, 1);
  EXPECT_EQ(p->state, walkOffDown);
}

TEST_F(Units, AParalysedMemberSkipsItsTurnForSixtyFramesOrUntilConfirmed) {
  BattleUnit* p = unitsOfSide(SIDE_PARTY)[0];
  p->record.status = STATUS_PARALYSIS;
  p->state = startPlayerTurn;
  runUnit(p, 1);
  ASSERT_EQ(p->state, waitSkippedTurn);
  runUnit(p, 59);
  EXPECT_EQ(p->state, waitSkippedTurn);
  runUnit(p, 1);
  EXPECT_EQ(p->state, finishUnitAction);
  p->state = startPlayerTurn;
  runUnit(p, 1);
  frames(3);
  // The key has to be down in a real frame, so this part runs frames() instead of calling the
  // state. Confirming sets the wait to 0 well before the 60 frames are over.
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_Z});
  frames(1);
  EXPECT_EQ(p->waitFrames, 0);
  EXPECT_NE(p->state, waitSkippedTurn);
}

TEST_F(Units, PoisonTakesTenAtTheEndOfAnActionAndCanKnockOut) {
  BattleUnit* p = unitsOfSide(SIDE_PARTY)[0];
  p->record.status = STATUS_POISON;
  p->record.hp = 25;
  p->state = finishUnitAction;
  runUnit(p, 1);
  EXPECT_EQ(p->record.hp, 15);
  EXPECT_EQ(p->state, waitAfterPoison);
  EXPECT_EQ(isPopupShown(), 1u);
  runUnit(p, 1);
  EXPECT_EQ(p->state, waitAfterPoison);  // while the number shows
  // Removing the digits stands in for the number running out, which is what the wait is for.
  killTaskGroup(GROUP_DAMAGE_DIGIT);
  runUnit(p, 1);
  EXPECT_EQ(p->state, holdUnitIdle);
  // Exactly 10 hp is the edge case: the poison brings it to 0, and the unit sinks instead of going
  // idle.
  p->record.hp = 10;
  p->state = finishUnitAction;
  runUnit(p, 1);
  EXPECT_EQ(p->record.hp, 0);
  EXPECT_EQ(p->state, sinkAndRemoveUnit);
  // Waiting for pop-ups comes before the poison.
  BattleUnit* q = unitsOfSide(SIDE_PARTY)[1];
  q->record.status = STATUS_POISON;
  q->record.hp = 50;
  // The digits of the other member's poison are still showing, so this unit has to wait and keeps
  // its 50 hp for now.
  q->state = finishUnitAction;
  runUnit(q, 1);
  EXPECT_EQ(q->record.hp, 50);
}

TEST_F(Units, AKnockedOutMemberSinksAndGoesBackWithTenHpAndNoMp) {
  setParty({0, 3});
  // The fixture has already started a battle with another party, so it is removed and a new one
  // started for member 0, whose record is g_partyTable[0].
  killAllTasks();
  setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
  ASSERT_EQ(startBattle(0), 1u);
  battle()->state = nullptr;
  BattleUnit* p = unitsOfSide(SIDE_PARTY)[0];
  p->record.hp = 0;
  p->record.status = STATUS_POISON;
  p->state = sinkAndRemoveUnit;
  // The height sets how long the sinking takes. If ground, height and margin added up to 3.0, six
  // steps of 0.5 would only reach the limit and a seventh would pass it, hence the extra frame in
  // the expected count.
  const float height = g_meshes[p->record.modelId].height;
  int frames = 0;
  while (p->alive && frames < 1000) {
    p->state(p);
    ++frames;
  }
  // It sinks 0.5 a frame until its top is 1.0 below the floor.
  EXPECT_EQ(frames, static_cast<int>((UNIT_GROUND_Y + height + 1.0f) / 0.5f) + 1);
  EXPECT_EQ(g_partyTable[0].hp, 10);
  EXPECT_EQ(g_partyTable[0].mp, 0);
  EXPECT_EQ(g_partyTable[0].status, STATUS_POISON);
}

TEST_F(Units, ASunkMonsterAddsItsRewards) {
  BattleUnit* m = unitsOfSide(SIDE_MONSTERS)[0];
  // The gold starts at 5 to show that the reward is added to what was already won and does not
  // replace it.
  battle()->goldWon = 5;
  m->state = sinkAndRemoveUnit;
  while (m->alive) m->state(m);
  EXPECT_EQ(battle()->goldWon, 5 + m->record.gold);
  EXPECT_EQ(battle()->expWon, static_cast<uint32_t>(m->record.experience));
}

TEST_F(Units, AUnitOutsideTheInnerSquareIsNotDrawn) {
  BattleUnit* p = unitsOfSide(SIDE_PARTY)[0];
  // Drawing is switched off for every other shared slot, so whatever reaches the log comes from
  // this unit.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (unitInSlot(s) != p) g_taskPool[s].drawOn = 0;
  const int slot = unitSlotIndex(p);
  p->position.z = -19.0f;
  h.graphics.clearLog();
  drawUnit(&g_taskPool[slot]);
  EXPECT_TRUE(h.graphics.draws.empty());
  p->position.z = -13.0f;
  drawUnit(&g_taskPool[slot]);
  EXPECT_FALSE(h.graphics.draws.empty());
}

// A freed unit's slot may be taken by a later unit; nothing may still point
// at it then.
TEST_F(Units, AFreedUnitLeavesTheTurnListTheCurrentUnitAndEveryTarget) {
  BattleState* b = battle();
  BattleUnit* p = unitsOfSide(SIDE_PARTY)[0];
  BattleUnit* m = unitsOfSide(SIDE_MONSTERS)[0];
  buildTurnOrder(b, SIDE_PARTY);
  b->currentUnit = m;
  p->target = m;
  collectTargetsOfSide(p, SIDE_MONSTERS);
  // Set again after the collecting, so the check does not depend on what that call leaves in
  // target.
  p->target = m;
  const int slot = unitSlotIndex(m);
  m->alive = 0;
  m->state = holdUnitIdle;
  // With alive at 0 the update frees the slot, and it must clear the turn list, the current unit,
  // the targets and the candidates along with it.
  updateUnit(&g_taskPool[slot]);
  EXPECT_FALSE(g_taskPool[slot].inUse);
  for (BattleUnit* entry : b->turnList) EXPECT_NE(entry, m);
  EXPECT_EQ(b->currentUnit, nullptr);
  EXPECT_EQ(p->target, nullptr);
  for (BattleUnit* c : p->candidates) EXPECT_NE(c, m);
  // A new unit in the same slot is nobody's target and not listed.
  BattleUnit* fresh = spawnUnitGetWork(g_monsterTable[5], 1.0f, UNIT_GROUND_Y, 1.0f, 270.0f);
  // The new unit gets the same address as the freed one, so a pointer left over from before would
  // now silently mean the newcomer.
  ASSERT_EQ(fresh, m);
  EXPECT_EQ(p->target, nullptr);
  for (BattleUnit* entry : b->turnList) EXPECT_NE(entry, fresh);
}

}  // namespace
