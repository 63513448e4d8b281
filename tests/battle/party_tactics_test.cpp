// The party's tactics on small arranged arenas: the fighter's guard at a
// quarter of its HP, the healer's heals, cures and attack spells by the
// number of foes and its level, the battle mage's reach and foe count, the
// witch's warp and its fallback, the spinner's weapon, the caster without
// its spell (guard or retreat), the retreat walk, the automatic turn's wait
// and its skipped turn; and auto battle chosen, drawn and ended in a
// battle.
#include <gtest/gtest.h>

#include <vector>

#include "battle/approach.h"
#include "battle/battle_actions_util.h"
#include "battle/display.h"
#include "battle/guard_warp.h"
#include "battle/magic.h"
#include "battle/melee.h"
#include "battle/party_tactics.h"
#include "battle/spin_attack.h"
#include "battle/tactic_queries.h"
#include "battle/turn_flow.h"
#include "core/util.h"
#include "field/grid.h"
#include "render/ui_test_util.h"

namespace {

using battletest::BattleActionTest;
using battletest::battleRunning;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::unitsOfSide;

using PartyTactics = BattleActionTest;

// The last frame drew the auto-battle icon at (2, 50).
bool autoIconDrawn(const platform::RecordingGraphics& g) {
  for (const ScreenImage& i : screenImages(g, 2048))
    if (i.screen.l == 2 && i.screen.t == 50 && i.texel == Rect4{958, 1541, 1039, 1555}) return true;
  return false;
}

// A party caster of the class at (x, z): level, MP and HP as given.
BattleUnit* placeCaster(uint32_t classId, int32_t level, int32_t mp, float x, float z) {
  BattleUnit* u = placeCharacter(0, x, z);
  u->record.classId = classId;
  u->record.level = level;
  u->record.mp = u->record.mpMax = mp;
  return u;
}

// `n` monsters in a row far from the party (x -10, -6, ... at z 11).
std::vector<BattleUnit*> placeFarMonsters(int n) {
  std::vector<BattleUnit*> out;
  for (int i = 0; i < n; ++i) out.push_back(placeMonster(0, -10.0f + 4.0f * static_cast<float>(i), 11));
  return out;
}

TEST_F(PartyTactics, AFighterGuardsAtAQuarterOfItsHpAndAttacksTheNearestFoeAbove) {
  struct Case {
    int32_t hp;
    bool guards;
  };
  for (const Case& c : {Case{50, true}, Case{51, false}, Case{0, true}, Case{200, false}}) {
    SCOPED_TRACE(c.hp);
    killAllTasks();
    BattleUnit* fighter = placeCharacter(1, -1, -3);  // HP max 200
    fighter->record.hp = c.hp;
    placeMonster(0, 9, 9);
    BattleUnit* near = placeMonster(0, 1, 1);
    tacticFighter(fighter);
    if (c.guards) {
      EXPECT_EQ(fighter->state, showGuardMessage);
      EXPECT_EQ(fighter->waitFrames, 60);
      EXPECT_FLOAT_EQ(fighter->guardBonus, fighter->record.defence / 3.0f);
    } else {
      EXPECT_EQ(fighter->state, startPathApproach);
      EXPECT_EQ(fighter->target, near);
    }
  }
}

// The sixth monster in slot order is the nearest: the search reaches it.
TEST_F(PartyTactics, TheNearestFoeMayBeTheSixth) {
  BattleUnit* fighter = placeCharacter(1, -1, -3);
  placeFarMonsters(5);
  BattleUnit* sixth = placeMonster(0, -1, -1);
  tacticFighter(fighter);
  EXPECT_EQ(fighter->target, sixth);
}

// No wound, no status: the attack spell by the number of foes, aimed at the
// foe with the lowest HP when it takes one target; below level 10 (spell 0
// out of reach) the class-2 healer guards, or retreats with a foe in reach.
TEST_F(PartyTactics, AHealerWithNothingToMendCastsAnAttackSpellByTheNumberOfFoes) {
  struct Case {
    int foes;
    int32_t level;
    int32_t spell;  // -1: no spell
  };
  const Case cases[] = {{1, 20, SPELL_FIRE},       {3, 20, SPELL_FIRE},      {4, 20, SPELL_FIRE_RING3},
                        {5, 20, SPELL_FIRE_RING3}, {6, 20, SPELL_FIRE_RING6}, {6, 15, SPELL_FIRE_RING3},
                        {6, 10, SPELL_FIRE},       {6, 9, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foes << " foes, level " << c.level);
    killAllTasks();
    BattleUnit* healer = placeCaster(2, c.level, 400, -1, -11);
    std::vector<BattleUnit*> foes = placeFarMonsters(c.foes);
    foes.back()->record.hp = 5;
    tacticHealer(healer);
    ASSERT_EQ(healer->state, tacticAttackSpell);
    const int32_t mp = healer->record.mp;
    healer->state(healer);
    if (c.spell < 0) {
      EXPECT_EQ(healer->state, showGuardMessage);  // no foe within 12
      EXPECT_EQ(healer->waitFrames, TACTIC_GUARD_FRAMES);
      EXPECT_EQ(healer->record.mp, mp);
      continue;
    }
    EXPECT_EQ(healer->spell, c.spell);
    EXPECT_EQ(healer->record.mp, mp - g_spellTable[c.spell].mpCost);
    if (c.spell == SPELL_FIRE) {
      EXPECT_EQ(healer->target, foes.back());
    }
  }
}

TEST_F(PartyTactics, AHealerHealsTheMostInjuredOrAllAndCuresParalysisFirst) {
  struct Case {
    const char* name;
    int32_t level;
    std::vector<int32_t> hp;          // of the three allies, HP max 200
    std::vector<uint32_t> status;     // of the three allies
    int32_t spell;                    // -1: the fallback ran
    int target;                       // ally index, -1: none
  };
  const Case cases[] = {
      {"one wounded", 20, {200, 100, 200}, {0, 0, 0}, SPELL_HEAL, 1},
      {"the most HP missing", 20, {90, 180, 100}, {0, 0, 0}, SPELL_HEAL_ALL, -1},
      {"two wounded below 20", 19, {90, 180, 100}, {0, 0, 0}, -1, -1},
      {"poisoned", 20, {200, 200, 200}, {0, 1, 0}, SPELL_CURE_POISON, 1},
      {"poisoned and paralysed", 20, {200, 200, 200}, {1, 2, 2}, SPELL_CURE_PARALYSIS, 1},
      {"a wound comes before a status", 20, {200, 100, 200}, {2, 0, 0}, SPELL_HEAL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    BattleUnit* healer = placeCaster(2, c.level, 400, -1, -11);
    std::vector<BattleUnit*> allies;
    for (int i = 0; i < 3; ++i) {
      BattleUnit* a = placeCharacter(1, 1.0f + 2.0f * static_cast<float>(i), -11);
      a->record.hp = c.hp[static_cast<size_t>(i)];
      a->record.status = c.status[static_cast<size_t>(i)];
      allies.push_back(a);
    }
    placeFarMonsters(1);
    tacticHealer(healer);
    healer->state(healer);
    if (c.spell < 0) {
      EXPECT_EQ(healer->state, showGuardMessage);
      continue;
    }
    EXPECT_EQ(healer->spell, c.spell);
    if (c.target >= 0) {
      EXPECT_EQ(healer->target, allies[static_cast<size_t>(c.target)]);
    }
  }
}

TEST_F(PartyTactics, ACasterShortOfMpFallsBackByItsClass) {
  struct Case {
    uint32_t classId;
    int32_t hp;       // of HP max 200
    bool foeInReach;  // 12.0 away, inclusive
    UnitStateFn after;
  };
  const Case cases[] = {
      {2, 200, false, showGuardMessage}, {2, 200, true, startRetreat},
      {3, 67, false, startPathApproach}, {3, 66, false, showGuardMessage},
      {3, 66, true, startRetreat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.classId << " hp " << c.hp << " reach " << c.foeInReach);
    killAllTasks();
    BattleUnit* caster = placeCaster(c.classId, 20, 0, -1, -11);
    caster->record.hp = c.hp;
    caster->record.hpMax = 200;
    placeMonster(0, c.foeInReach ? 11 : 13, -11);
    tacticAttackSpell(caster);
    EXPECT_EQ(caster->state, c.after);
  }
}

TEST_F(PartyTactics, ABattleMageStrikesWhenAFoeIsInReachAndFewerThanFourRemain) {
  struct Case {
    int foes;
    bool inReach;
    UnitStateFn after;
  };
  for (const Case& c : {Case{3, true, startPathApproach}, Case{4, true, tacticAttackSpell},
                        Case{3, false, tacticAttackSpell}}) {
    SCOPED_TRACE(testing::Message() << c.foes << " foes, in reach " << c.inReach);
    killAllTasks();
    BattleUnit* mage = placeCaster(3, 20, 250, -1, -11);
    placeFarMonsters(c.foes - 1);
    placeMonster(0, -1, c.inReach ? -1 : 5);
    tacticBattleMage(mage);
    EXPECT_EQ(mage->state, c.after);
  }
}

// The warp attack's three choices among the idle foes with a free cell
// beside them; a witch with no such foe acts as a healer.
TEST_F(PartyTactics, TheWarpTacticChoosesTheWeakestTheFarthestOrTheNearestFoe) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    killAllTasks();
    BattleUnit* witch = placeCaster(4, 20, 400, -1, -11);
    BattleUnit* near = placeMonster(0, -1, -5);
    BattleUnit* weak = placeMonster(0, 5, 3);
    BattleUnit* far = placeMonster(0, 9, 11);
    weak->record.hp = 3;
    placeMonster(0, 11, 11)->state = startMeleeSwing;  // acting: not a choice
    seedRandom(seed);
    const int r = randomBelow(3);
    seedRandom(seed);
    tacticWarpAttack(witch);
    EXPECT_EQ(witch->state, startWarpAttackHandOver);
    EXPECT_EQ(witch->target, r == 0 ? weak : r == 1 ? far : near);
  }
}

TEST_F(PartyTactics, AWitchFindingEveryFoeSurroundedOrActingActsAsAHealer) {
  BattleUnit* witch = placeCaster(4, 20, 400, -1, -11);
  BattleUnit* acting = placeMonster(0, 5, 5);
  acting->state = startMeleeSwing;
  // A foe in a corner of the walkable square, its three open cells stood on.
  placeMonster(0, -13, 13);
  placeCharacter(1, -11, 13);
  placeCharacter(1, -11, 11);
  placeCharacter(1, -13, 11);
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    seedRandom(seed);
    witch->state = holdUnitIdle;
    tacticWitch(witch);
    if (witch->state == tacticWarpAttack) witch->state(witch);
    EXPECT_EQ(witch->state, tacticAttackSpell) << seed;
  }
}

TEST_F(PartyTactics, OnlyTheSpinnersOwnWeaponSpinsAndThatOneTimeInThree) {
  for (uint32_t weapon : {19u, 17u}) {
    int spins = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      killAllTasks();
      BattleUnit* spinner = placeCharacter(1, -1, -3);
      spinner->record.classId = 8;
      spinner->record.weaponId = weapon;
      placeMonster(0, 1, 1);
      seedRandom(seed);
      const bool draw = randomBelow(3) == 0;
      seedRandom(seed);
      tacticSpinner(spinner);
      const bool spun = spinner->state == spinAttack;
      if (weapon == 19) {
        EXPECT_EQ(spun, draw) << seed;
      }
      if (spun) {
        ++spins;
      } else {
        EXPECT_EQ(spinner->state, startPathApproach);
      }
    }
    if (weapon == 17) {
      EXPECT_EQ(spins, 0);
    } else {
      EXPECT_GT(spins, 0);
    }
  }
}

// Away from the foes' centre as far as one move allows, then the action ends.
TEST_F(PartyTactics, ARetreatWalksAwayFromTheFoesAndEnds) {
  BattleUnit* unit = placeCaster(2, 1, 0, 1, -1);
  placeMonster(0, 3, 5);
  placeMonster(0, -1, 5);
  float cx, cz;
  ASSERT_TRUE(computeSideCentre(SIDE_MONSTERS, &cx, &cz));
  EXPECT_EQ(cx, 2.0f);   // mean (1, 5) snapped to the corner (0, 6), +2 and -2
  EXPECT_EQ(cz, 4.0f);
  const float before = groundDistance(unit->position, platform::Vec3{cx, 0, cz});
  tacticAttackSpell(unit);
  ASSERT_EQ(unit->state, startRetreat);
  ASSERT_TRUE(runUntil([&] { return unit->state == holdUnitIdle; }, 200));
  const float after = groundDistance(unit->position, platform::Vec3{cx, 0, cz});
  EXPECT_GT(after, before + 8.0f);
  EXPECT_LE(std::abs(unit->position.x), 13.0f);
  EXPECT_LE(std::abs(unit->position.z), 13.0f);
}

TEST_F(PartyTactics, TheAutomaticTurnWaitsFortyFramesAndAParalysedUnitSkipsFifty) {
  BattleUnit* fighter = placeCharacter(1, -1, -3);
  placeMonster(0, 1, 1);
  startUnitTurn(fighter);  // no battle: the player's turn; run the tactic's own
  fighter->state = partyAutoTurn;
  for (int i = 1; i < TURN_WAIT_FRAMES; ++i) partyAutoTurn(fighter);
  EXPECT_EQ(fighter->state, partyAutoTurn);
  partyAutoTurn(fighter);
  EXPECT_EQ(fighter->state, startPathApproach);
  fighter->record.status = STATUS_PARALYSIS;
  fighter->state = partyAutoTurn;
  partyAutoTurn(fighter);
  EXPECT_EQ(fighter->state, waitSkippedTurn);
  EXPECT_EQ(fighter->waitFrames, AUTO_SKIPPED_TURN_FRAMES);
}

TEST_F(PartyTactics, EachClassRunsItsTactic) {
  struct Case {
    uint32_t classId;
    UnitStateFn after;  // with a foe beside it and nothing to mend
  };
  for (const Case& c : {Case{1, startPathApproach}, Case{5, startPathApproach},
                        Case{2, tacticAttackSpell}, Case{6, tacticAttackSpell},
                        Case{3, startPathApproach}, Case{7, startPathApproach},
                        Case{8, startPathApproach}}) {
    SCOPED_TRACE(c.classId);
    killAllTasks();
    BattleUnit* u = placeCaster(c.classId, 20, 400, -1, -3);
    u->record.weaponId = 10;
    placeMonster(0, 1, -3);
    runClassTactic(u);
    EXPECT_EQ(u->state, c.after);
  }
}

using AutoBattle = BattleActionTest;

// Auto battle chosen from the menu: no goes back, yes hands the turn and
// the side's later turns to the tactics with the icon shown, and A gives
// the menu back to the next party unit.
TEST_F(AutoBattle, ChosenFromTheMenuItRunsUntilAIsPressed) {
  setParty({1, 3});
  startRandomBattle();
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  chooseCommand(unit, COMMAND_AUTO);
  ASSERT_EQ(unit->state, autoBattleChoice);
  press(KEY_RETURN);  // no
  EXPECT_EQ(unit->state, runCommandMenu);
  EXPECT_EQ(battle()->autoBattle, 0u);
  press(KEY_RETURN);  // the cursor is still on auto
  ASSERT_EQ(unit->state, autoBattleChoice);
  press(KEY_DOWN);
  press(KEY_RETURN);
  EXPECT_EQ(battle()->autoBattle, 1u);
  EXPECT_NE(unit->state, runCommandMenu);
  frames(1);
  EXPECT_TRUE(autoIconDrawn(h.graphics));
  // The next party turns go by the tactics.
  int autoTurns = 0;
  const auto anotherAutoTurn = [&] {
    for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) {
      if (u->state == partyAutoTurn && u != unit) ++autoTurns;
      EXPECT_NE(u->state, runCommandMenu);
    }
    return autoTurns > 0 || !battleRunning();
  };
  ASSERT_TRUE(runUntil(anotherAutoTurn, 3000));
  if (!battleRunning()) GTEST_SKIP() << "the battle ended first";
  press(KEY_A);
  EXPECT_EQ(battle()->autoBattle, 0u);
  EXPECT_FALSE(autoIconDrawn(h.graphics));
  ASSERT_TRUE(runUntil([] { return !battleRunning() || battletest::runningUnitIn(runCommandMenu); }, 3000));
}

}  // namespace
