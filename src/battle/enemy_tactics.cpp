/*
 * Runs a monster's turn as a chain of unit states: a function does its share of the work and
 * stores the next one in unit->state, to run on a later call. The turn delay leads to a tactic,
 * which hands over to the approach, spin, warp or spell code, or to a walk-off. A call for help
 * sets two chains going: the caller waits while the newcomer walks in. The timed states share
 * unit->counter, so it has to be set before one of them first runs.
 */
#include "battle/enemy_tactics.h"

#include "battle/approach.h"
#include "battle/arena.h"
#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/escape.h"
#include "battle/magic.h"
#include "battle/melee.h"
#include "battle/party_tactics.h"
#include "battle/spin_attack.h"
#include "battle/summons.h"
#include "battle/tactic_queries.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/grid.h"
#include "sound/sound.h"

namespace {

constexpr int32_t HEALER_WEAK_SHARE = 3;
// In order of preference: a later entry is used only by a monster whose level is too low for those
// before it.
constexpr int32_t ATTACK_SPELLS[] = {SPELL_FIRE_RING6, SPELL_FIRE_RING3, SPELL_FIRE};
constexpr int BOSS_CHOICES = 3;

float helpColumnX(int i) { return -13.0f + 2.0f * static_cast<float>(i); }

uint32_t weaponHas(const BattleUnit* unit, uint32_t bit) {
  return (weaponAttackBits(unit->record.weaponId) & bit) != 0 ? 1 : 0;
}

bool levelAllows(const BattleUnit* unit, int32_t spell) {
  return unit->record.level >= g_spellTable[spell].levelNeeded;
}

// A healer may have picked itself; a bearing between two equal points would mean nothing, so the
// heading is then left alone.
void faceTargetUnlessSelf(BattleUnit* unit) {
  const BattleUnit* t = unit->target;
  if (t && t != unit)
    unit->heading = bearingDegrees(unit->position.x, unit->position.z, t->position.x, t->position.z);
}

}  // namespace

void enemyTurnStart(BattleUnit* unit) {
  unit->waitFrames -= 1;
  if (unit->waitFrames < 1) unit->state = enemyByKind;
}

void enemyByKind(BattleUnit* unit) {
  switch (unit->record.behaviourKind) {
    case BEHAVIOUR_FIGHTER:
    case BEHAVIOUR_FIGHTER_TOO: unit->state = enemyTacticFighter; break;
    case BEHAVIOUR_CASTER: unit->state = enemyTacticCaster; break;
    case BEHAVIOUR_BOSS: unit->state = enemyTacticBoss; break;
    default: unit->state = enemyApproachNearest; break;
  }
}

void enemyApproachNearest(BattleUnit* unit) {
  unit->target = findNearestUnitOfSide(unit->position.x, unit->position.z, SIDE_PARTY);
  unit->state = startPathApproach;
}

void enemyTacticFighter(BattleUnit* unit) {
  if (countUnitsOfSide(SIDE_MONSTERS) <= 1) {
    // One draw picks between the two options, so a monster that draws 0 but cannot flee does not
    // try a call for help instead; it goes on to the spin roll and then the approach.
    const int r = randomBelow(2);
    if (r == 0 && weaponHas(unit, ATTACK_FLEE) && canFlee(unit)) {
      requestSound(SOUND_ESCAPE, 0);
      unit->state = walkOffFleeing;
      return;
    }
    if (r == 1 && weaponHas(unit, ATTACK_CALL_HELP) && callForHelp(unit)) {
      requestSound(SOUND_HAWLING, 0);
      unit->state = waitReinforcementsThenEndTurn;
      return;
    }
  }
  if (weaponHas(unit, ATTACK_SPIN) && randomBelow(3) == 0) {
    unit->state = spinAttack;
    return;
  }
  unit->state = enemyApproachNearest;
}

uint32_t canFlee(const BattleUnit* unit) { return isEscapeLineBlocked(unit, FLEE_HEADING) ? 0 : 1; }

uint32_t isHelpColumnTaken(float x) {
  // Units of both sides count, whatever their z. The test is strict: a unit at x -12 takes columns
  // -13 and -11, while one at -11 takes only its own, its neighbours being exactly 2.0 away.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && absf(u->position.x - x) < HELP_COLUMN_REACH) return 1;
  return 0;
}

// With every column taken there is nothing to draw from: no draw is made.
float pickFreeHelpColumn() {
  float free[HELP_COLUMN_COUNT];
  int n = 0;
  for (int i = 0; i < HELP_COLUMN_COUNT; ++i)
    if (!isHelpColumnTaken(helpColumnX(i))) free[n++] = helpColumnX(i);
  if (n < 1) return HELP_NO_COLUMN;
  return free[randomBelow(n)];
}

uint32_t callForHelp(BattleUnit* unit) {
  const float x = pickFreeHelpColumn();
  if (x >= HELP_NO_COLUMN) return 0;
  BattleUnit* help = spawnUnitGetWork(unit->record, x, UNIT_GROUND_Y, HELP_ENTRY_Z, HELP_ENTRY_HEADING);
  if (!help) return 0;
  help->counter = HELP_ENTRY_DELAY;
  help->state = startReinforcementWalkIn;
  // Its reward counts now, and again when it is beaten.
  addBattleRewards(help->record);
  return 1;
}

void startReinforcementWalkIn(BattleUnit* unit) {
  // From a counter of 20, nineteen calls return early and the twentieth starts the walk.
  unit->counter -= 1;
  if (unit->counter > 0) return;
  unit->stepsLeft = HELP_WALK_STEPS + randomBelow(2);
  // stepWalkOff counts its footstep frames in this same field. Starting from 0, a step takes four
  // frames, so 8 or 9 steps last 32 or 36 frames and cover 16.0 or 18.0.
  unit->counter = 0;
  unit->state = reinforcementWalkIn;
}

// The walk-off's step: 0.5 a frame, a footstep every fourth frame (the
// counter back at 0), and one step of 2.0 done with it.
void reinforcementWalkIn(BattleUnit* unit) {
  stepWalkOff(unit, HELP_ENTRY_HEADING);
  if (unit->counter != 0) return;
  unit->stepsLeft -= 1;
  if (unit->stepsLeft <= 0) unit->state = finishUnitAction;
}

void waitReinforcementsThenEndTurn(BattleUnit* unit) {
  int busy = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->state != holdUnitIdle) ++busy;
  // The caller is counted too, since its own state is this function and not holdUnitIdle; a count
  // of 1 therefore means that everyone else is idle.
  if (busy > 1) return;
  unit->state = finishUnitAction;
}

void enemyTacticCaster(BattleUnit* unit) {
  unit->state = countWeakUnits(SIDE_MONSTERS, HEALER_WEAK_SHARE) > 0 ? enemyHealAllies : enemyAttackSpell;
}

uint32_t chooseSingleHeal(BattleUnit* unit) {
  unit->target = findLowestHpUnit(unit, SIDE_MONSTERS);
  if (!levelAllows(unit, SPELL_HEAL)) return 0;
  unit->spell = SPELL_HEAL;
  return 1;
}

uint32_t chooseGroupHeal(BattleUnit* unit) {
  if (!levelAllows(unit, SPELL_HEAL_ALL)) return 0;
  unit->spell = SPELL_HEAL_ALL;
  return 1;
}

// Monsters are limited by their level only: casting brings MP no lower
// than 0.
void enemyHealAllies(BattleUnit* unit) {
  collectTargetsOfSide(unit, SIDE_MONSTERS);
  const int32_t weak = countWeakUnits(SIDE_MONSTERS, HEALER_WEAK_SHARE);
  // Exactly one weak ally gets the single heal; any other count tries the group heal first and
  // falls back to the single one when the level is too low. If neither is allowed, the turn ends
  // without a cast.
  if (weak != 1 && chooseGroupHeal(unit)) {
    unit->state = castChosenSpell;
    return;
  }
  if (chooseSingleHeal(unit)) {
    unit->state = castChosenSpell;
    faceTargetUnlessSelf(unit);
    return;
  }
  unit->state = finishUnitAction;
}

void castChosenSpell(BattleUnit* unit) { castSpell(unit); }

void enemyAttackSpell(BattleUnit* unit) {
  collectTargetsOfSide(unit, SIDE_PARTY);
  unit->spell = pickSpellForLevel(unit->record.level, 3, ATTACK_SPELLS);
  unit->state = unit->spell >= 0 ? castChosenSpell : finishUnitAction;
}

int32_t pickSpellForLevel(int32_t level, int32_t count, const int32_t* list) {
  // The range tests must come before the table lookup, which would otherwise index outside
  // g_spellTable.
  for (int32_t i = 0; i < count; ++i)
    if (list[i] >= 0 && list[i] < static_cast<int32_t>(SPELL_COUNT) &&
        g_spellTable[list[i]].levelNeeded <= level)
      return list[i];
  return -1;
}

void enemyTacticBoss(BattleUnit* unit) {
  switch (randomBelow(BOSS_CHOICES)) {
    case 0: unit->state = tacticWarpAttack; break;
    case 1: tryStartSummon(unit); break;
    default: unit->state = enemyTacticCaster; break;
  }
}

void tryStartSummon(BattleUnit* unit) {
  // With two monsters standing the summon starts; with three the turn becomes a caster's.
  if (countUnitsOfSide(SIDE_MONSTERS) < SUMMON_BELOW) {
    unit->counter = SUMMON_DELAY_FRAMES;
    unit->state = summonDelay;
  } else {
    unit->state = enemyTacticCaster;
  }
}

void summonDelay(BattleUnit* unit) {
  unit->counter -= 1;
  if (unit->counter <= 0) unit->state = startSummon;
}

void startSummon(BattleUnit* unit) {
  // The map has to be emptied first, or cells from an earlier flood would remain among the new
  // ones.
  clearRangeMap();
  floodRangeFrom(unit, unit->position.x, unit->position.z, SUMMON_RANGE_STEPS);
  unit->state = placeSummons;
}
