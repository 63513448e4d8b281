// Monster tactics on small arranged arenas: the tactic of each behaviour
// kind; the last fighter fleeing up a clear line or calling for help, a
// failed attempt falling through to the approach; the call's free columns,
// with every column taken and no draw made; the reinforcement's copy,
// rewards, walk in and the caller's wait; casters healing the weakest or
// all and casting by level at the party unit with the largest x; the boss
// warping, summoning (never past six monsters) or casting, and its warp's
// fallback aimed at the party.
#include <gtest/gtest.h>

#include <vector>

#include "battle/approach.h"
#include "battle/arena.h"
#include "battle/battle_actions_util.h"
#include "battle/enemy_tactics.h"
#include "battle/escape.h"
#include "battle/guard_warp.h"
#include "battle/magic.h"
#include "battle/party_tactics.h"
#include "battle/spin_attack.h"
#include "battle/summons.h"
#include "battle/tactic_queries.h"
#include "battle/turn_flow.h"
#include "core/util.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::soundRequested;
using battletest::unitsOfSide;

using EnemyTactics = BattleActionTest;

// The seed whose first randomBelow(n) gives r.
uint32_t seedDrawing(int n, int r) {
  for (uint32_t seed = 1;; ++seed) {
    seedRandom(seed);
    if (randomBelow(n) == r) return seed;
  }
}

TEST_F(EnemyTactics, TheBehaviourKindPicksTheTactic) {
  struct Case {
    uint32_t kind;
    UnitStateFn tactic;
  };
  for (const Case& c : {Case{0, enemyTacticFighter}, Case{2, enemyTacticFighter}, Case{1, enemyTacticCaster},
                        Case{5, enemyTacticBoss}, Case{3, enemyApproachNearest}, Case{99, enemyApproachNearest}}) {
    SCOPED_TRACE(c.kind);
    BattleUnit* m = placeMonster(0, 1, 1);
    m->record.behaviourKind = c.kind;
    m->waitFrames = 2;
    m->state = enemyTurnStart;
    enemyTurnStart(m);
    EXPECT_EQ(m->state, enemyTurnStart);
    enemyTurnStart(m);
    ASSERT_EQ(m->state, enemyByKind);
    enemyByKind(m);
    EXPECT_EQ(m->state, c.tactic);
    m->alive = 0;
    killAllTasks();
  }
}

// The last monster with claws (help and flee): one draw of two. Fleeing
// needs the line up to the top edge clear of party units; a failed flee or
// call falls through to the spin test (claws never spin) and the approach.
TEST_F(EnemyTactics, TheLastMonsterWithClawsFleesUpAClearLineOrCallsForHelp) {
  struct Case {
    int draw;
    bool blocked;
    UnitStateFn after;
    int sound;
  };
  const Case cases[] = {{0, false, walkOffFleeing, SOUND_ESCAPE},
                        {0, true, enemyApproachNearest, -1},
                        {1, false, waitReinforcementsThenEndTurn, SOUND_HAWLING}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw << " blocked " << c.blocked);
    killAllTasks();
    BattleUnit* m = placeMonster(0, 3, 3);
    ASSERT_EQ(m->record.weaponId, 15u);
    placeCharacter(1, -1, -3);
    if (c.blocked) placeCharacter(1, 4, 12.5f);  // near the last probe point (z 15)
    seedRandom(seedDrawing(2, c.draw));
    battletest::clearSounds();
    enemyTacticFighter(m);
    EXPECT_EQ(m->state, c.after);
    if (c.sound >= 0) {
      EXPECT_TRUE(soundRequested(c.sound));
    }
    EXPECT_EQ(unitsOfSide(SIDE_MONSTERS).size(), c.draw == 1 ? 2u : 1u);
  }
}

TEST_F(EnemyTactics, AMonsterThatIsNotTheLastNeitherFleesNorCalls) {
  BattleUnit* m = placeMonster(0, 3, 3);
  placeMonster(0, 7, 7);
  placeCharacter(1, -1, -3);
  seedRandom(7);
  const int next = randomBelow(1000);
  seedRandom(7);
  enemyTacticFighter(m);
  EXPECT_EQ(m->state, enemyApproachNearest);
  EXPECT_EQ(randomBelow(1000), next);  // no draw made
  enemyApproachNearest(m);
  EXPECT_EQ(m->state, startPathApproach);
  EXPECT_EQ(m->target, unitsOfSide(SIDE_PARTY)[0]);
}

// A fleeing monster walks off the top edge and is gone without rewards; the
// last one gone wins the battle with what was earned so far.
TEST_F(EnemyTactics, AFleeingMonsterLeavesWithoutRewards) {
  BattleUnit* m = placeMonster(0, 3, 3);
  m->state = walkOffFleeing;
  ASSERT_TRUE(runUntil([&] { return unitsOfSide(SIDE_MONSTERS).empty(); }, 40));
  EXPECT_EQ(taskGroupExists(GROUP_DAMAGE_DIGIT), 0u);
}

TEST_F(EnemyTactics, HelpComesInAColumnNoUnitStandsNear) {
  BattleUnit* caller = placeMonster(0, 3, 3);
  caller->record.hp = 17;
  caller->record.status = STATUS_POISON;
  // Every column but x 13 has a unit on its x (the caller stands on 3); a
  // unit 2.0 or more from a column leaves it free.
  for (float x : {-13.0f, -11.0f, -9.0f, -7.0f, -5.0f, -3.0f, -1.0f, 1.0f, 5.0f, 7.0f, 9.0f, 11.0f})
    placeCharacter(1, x, -13);
  EXPECT_EQ(isHelpColumnTaken(11.0f + 1.99f), 1u);
  EXPECT_EQ(isHelpColumnTaken(13.0f), 0u);
  for (uint32_t seed = 1; seed <= 5; ++seed) EXPECT_EQ((seedRandom(seed), pickFreeHelpColumn()), 13.0f);
  ASSERT_EQ(callForHelp(caller), 1u);
  std::vector<BattleUnit*> monsters = unitsOfSide(SIDE_MONSTERS);
  ASSERT_EQ(monsters.size(), 2u);
  BattleUnit* help = monsters[1];
  EXPECT_EQ(help->position.x, 13.0f);
  EXPECT_EQ(help->position.z, HELP_ENTRY_Z);
  EXPECT_EQ(help->heading, 270.0f);
  EXPECT_EQ(help->record.hp, 17);  // the caller as it stands
  EXPECT_EQ(help->record.status, STATUS_POISON);
  EXPECT_EQ(help->counter, HELP_ENTRY_DELAY);
  EXPECT_EQ(help->state, startReinforcementWalkIn);
}

// The fault of a draw below 0 columns: with all fourteen taken no draw is
// made, nobody comes, and the monster approaches.
TEST_F(EnemyTactics, WithEveryColumnTakenNoHelpComesAndTheMonsterApproaches) {
  BattleUnit* caller = placeMonster(0, 3, 3);
  for (int i = 0; i < HELP_COLUMN_COUNT; ++i) {
    const float x = -13.0f + 2.0f * static_cast<float>(i);
    if (x != 3.0f) placeCharacter(1, x, -13);
  }
  seedRandom(seedDrawing(2, 1));
  const int next = (randomBelow(2), randomBelow(1000));
  seedRandom(seedDrawing(2, 1));
  EXPECT_EQ(pickFreeHelpColumn(), HELP_NO_COLUMN);
  seedRandom(seedDrawing(2, 1));
  enemyTacticFighter(caller);
  EXPECT_EQ(caller->state, enemyApproachNearest);
  EXPECT_EQ(unitsOfSide(SIDE_MONSTERS).size(), 1u);
  EXPECT_EQ(randomBelow(1000), next);  // only the flee-or-help draw was made
}

TEST_F(EnemyTactics, WithNoFreeSlotNoHelpComes) {
  BattleUnit* caller = placeMonster(0, 3, 3);
  battletest::fillSharedSlots();
  EXPECT_EQ(callForHelp(caller), 0u);
  EXPECT_EQ(unitsOfSide(SIDE_MONSTERS).size(), 1u);
}

// In a battle: the help's reward is counted when it arrives and again when
// it is beaten; it waits 20 frames, walks 8 or 9 steps of 2.0 in from
// z 21 and goes idle, and only then does the caller end its turn.
TEST_F(EnemyTactics, TheHelpWalksInAndTheCallerWaitsForIt) {
  startRandomBattle();
  for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS)) u->alive = 0;
  frames(1);
  battle()->state = runBattleTurn;
  for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) u->state = holdUnitIdle;
  battle()->goldWon = battle()->expWon = 0;
  BattleUnit* caller = placeMonster(0, 3, 3);
  battle()->currentUnit = caller;
  ASSERT_EQ(callForHelp(caller), 1u);
  caller->state = waitReinforcementsThenEndTurn;
  EXPECT_EQ(battle()->goldWon, caller->record.gold);
  EXPECT_EQ(battle()->expWon, static_cast<uint32_t>(caller->record.experience));
  BattleUnit* help = unitsOfSide(SIDE_MONSTERS)[1];
  frames(HELP_ENTRY_DELAY);
  EXPECT_EQ(help->state, reinforcementWalkIn);
  EXPECT_EQ(help->position.z, HELP_ENTRY_Z);
  ASSERT_TRUE(runUntil([&] { return help->state == holdUnitIdle; }, 60));
  EXPECT_TRUE(help->position.z == 5.0f || help->position.z == 3.0f) << help->position.z;
  EXPECT_EQ(caller->state, waitReinforcementsThenEndTurn);
  frames(1);
  EXPECT_NE(caller->state, waitReinforcementsThenEndTurn);
  ASSERT_TRUE(runUntil([&] { return caller->state == holdUnitIdle; }, 10));
}

TEST_F(EnemyTactics, ACasterCastsByItsLevelAtThePartyUnitWithTheLargestX) {
  struct Case {
    int32_t level;
    int32_t spell;  // -1: the action ends
  };
  for (const Case& c : {Case{12, SPELL_FIRE}, Case{15, SPELL_FIRE_RING3}, Case{20, SPELL_FIRE_RING6},
                        Case{9, -1}}) {
    SCOPED_TRACE(c.level);
    killAllTasks();
    BattleUnit* caster = placeMonster(4, 1, 7);
    caster->record.level = c.level;
    caster->record.mp = 0;  // monsters are held back by their level only
    placeCharacter(1, -1, -3);
    BattleUnit* right = placeCharacter(1, 5, -3);
    placeCharacter(1, 1, -5);
    enemyTacticCaster(caster);
    ASSERT_EQ(caster->state, enemyAttackSpell);
    caster->state(caster);
    if (c.spell < 0) {
      EXPECT_EQ(caster->state, finishUnitAction);
      continue;
    }
    EXPECT_EQ(caster->spell, c.spell);
    EXPECT_EQ(caster->target, right);
    EXPECT_EQ(caster->state, castChosenSpell);
    caster->state(caster);
    EXPECT_EQ(caster->state, finishSpellEffect);
  }
}

TEST_F(EnemyTactics, ACasterHealsTheWeakestOrAllOfItsSide) {
  struct Case {
    const char* name;
    int32_t level;
    std::vector<int32_t> hp;  // of two allies of HP max 100 (a third: 33)
    int32_t spell;            // -1: the action ends
    int target;               // ally index; 2: the caster itself
  };
  const Case cases[] = {
      {"one weak", 10, {33, 100}, SPELL_HEAL, 0},
      {"two weak below 20", 19, {20, 30}, SPELL_HEAL, 0},
      {"two weak at 20", 20, {30, 20}, SPELL_HEAL_ALL, -1},
      {"one weak below 10", 9, {33, 100}, -1, -1},
      {"the caster weakest", 10, {90, 100}, SPELL_HEAL, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    BattleUnit* caster = placeMonster(4, 1, 7);
    caster->record.level = c.level;
    caster->record.hp = c.target == 2 ? 10 : caster->record.hpMax;
    std::vector<BattleUnit*> allies;
    for (size_t i = 0; i < c.hp.size(); ++i) {
      BattleUnit* a = placeMonster(0, -5.0f + 4.0f * static_cast<float>(i), 11);
      a->record.hpMax = 100;
      a->record.hp = c.hp[i];
      allies.push_back(a);
    }
    placeCharacter(1, -1, -3);
    const float heading = caster->heading;
    enemyTacticCaster(caster);
    ASSERT_EQ(caster->state, enemyHealAllies);
    caster->state(caster);
    if (c.spell < 0) {
      EXPECT_EQ(caster->state, finishUnitAction);
      continue;
    }
    EXPECT_EQ(caster->state, castChosenSpell);
    EXPECT_EQ(caster->spell, c.spell);
    if (c.target == 2) {
      EXPECT_EQ(caster->target, caster);
      EXPECT_EQ(caster->heading, heading);
    } else if (c.target >= 0) {
      EXPECT_EQ(caster->target, allies[static_cast<size_t>(c.target)]);
      EXPECT_NE(caster->heading, heading);
    }
  }
}

TEST_F(EnemyTactics, TheBossWarpsSummonsOrCasts) {
  struct Case {
    int draw;
    int others;  // monsters beside the boss
    UnitStateFn after;
  };
  for (const Case& c : {Case{0, 0, tacticWarpAttack}, Case{1, 1, summonDelay}, Case{1, 2, enemyTacticCaster},
                        Case{2, 0, enemyTacticCaster}}) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw << " others " << c.others);
    killAllTasks();
    BattleUnit* boss = placeMonster(12, 1, 5);
    for (int i = 0; i < c.others; ++i) placeMonster(0, -9.0f + 4.0f * static_cast<float>(i), 11);
    placeCharacter(1, -1, -3);
    seedRandom(seedDrawing(3, c.draw));
    enemyTacticBoss(boss);
    EXPECT_EQ(boss->state, c.after);
    if (c.after == summonDelay) {
      EXPECT_EQ(boss->counter, SUMMON_DELAY_FRAMES);
    }
  }
}

// Ten frames after the choice the range floods four steps around the boss
// and the summons rise: with one other monster, the arena ends with six.
TEST_F(EnemyTactics, ASummonFloodsTheRangeAndNeverPassesSixMonsters) {
  BattleUnit* boss = placeMonster(12, 1, 1);
  placeMonster(0, -9, 11);
  placeCharacter(1, -1, -11);
  tryStartSummon(boss);
  for (int i = 1; i < SUMMON_DELAY_FRAMES; ++i) summonDelay(boss);
  EXPECT_EQ(boss->state, summonDelay);
  summonDelay(boss);
  ASSERT_EQ(boss->state, startSummon);
  startSummon(boss);
  EXPECT_EQ(g_rangeMap[getArenaCellIndex(1, 1)], SUMMON_RANGE_STEPS);
  EXPECT_EQ(g_rangeMap[getArenaCellIndex(9, 1)], 0);
  EXPECT_EQ(g_rangeMap[getArenaCellIndex(11, 1)], -1);
  EXPECT_EQ(boss->state, placeSummons);
  boss->state(boss);
  EXPECT_EQ(unitsOfSide(SIDE_MONSTERS).size(), 6u);
  ASSERT_TRUE(runUntil([&] { return boss->state == holdUnitIdle; }, 200));
  EXPECT_EQ(g_rangeMap[getArenaCellIndex(1, 1)], -1);
}

// The boss's warp finds no party unit it can reach: it casts as a monster
// caster, at the party, never the healer's spells aimed at its own side.
TEST_F(EnemyTactics, ABossWithNoPartyUnitToWarpToCastsAtTheParty) {
  BattleUnit* boss = placeMonster(12, 1, 5);
  // The one party unit is in a corner, its three open cells stood on.
  BattleUnit* cornered = placeCharacter(1, -13, 13);
  placeMonster(0, -11, 13);
  placeMonster(0, -11, 11);
  placeMonster(0, -13, 11);
  tacticWarpAttack(boss);
  ASSERT_EQ(boss->state, enemyAttackSpell);
  boss->state(boss);
  EXPECT_EQ(boss->spell, SPELL_FIRE_RING6);
  EXPECT_EQ(boss->target, cornered);
  // Hurt allies: it heals its own side.
  boss->record.hp = 10;
  boss->state = holdUnitIdle;
  tacticWarpAttack(boss);
  EXPECT_EQ(boss->state, enemyHealAllies);
}

// A weapon that spins does so one time in three; claws never do.
TEST_F(EnemyTactics, ASpinningWeaponSpinsOneTimeInThree) {
  for (uint32_t weapon : {17u, 18u, 19u, 15u}) {
    for (int draw = 0; draw < 3; ++draw) {
      SCOPED_TRACE(testing::Message() << "weapon " << weapon << " draw " << draw);
      killAllTasks();
      BattleUnit* m = placeMonster(11, 3, 3);
      m->record.weaponId = weapon;
      placeMonster(11, 7, 7);  // not the last
      placeCharacter(1, -1, -3);
      seedRandom(seedDrawing(3, draw));
      enemyTacticFighter(m);
      EXPECT_EQ(m->state, weapon != 15 && draw == 0 ? spinAttack : enemyApproachNearest);
    }
  }
}

}  // namespace
