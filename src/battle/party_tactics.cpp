/*
 * Plays a unit's turn by rules instead of through the command menu. Confirming the prompt sets the
 * auto-battle flag and hands the unit to partyAutoTurn, which counts its wait down and calls the
 * tactic of its class. Decisions are passed on through unit->state, the function to run next: some
 * tactics are called directly, others are entered as states and look at the field afresh. A spell
 * tactic stores the spell, and a target where one is needed, before castSpell. A retreat plans a
 * path once and then alternates between walkTacticPath and walkTacticSubSteps until the move is
 * used up.
 */
#include "battle/party_tactics.h"

#include "battle/approach.h"
#include "battle/arena.h"
#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/enemy_tactics.h"
#include "battle/guard_warp.h"
#include "battle/magic.h"
#include "battle/spin_attack.h"
#include "battle/state_views.h"
#include "battle/tactic_queries.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/grid.h"
#include "sound/sound.h"
#include "state/records.h"

namespace {

constexpr float CHOICE_X = 2, CHOICE_Y = 120;
constexpr float CHOICE_TITLE[4] = {462, 1170, 563, 1190};
// Wounded: HP at most half; a fighter fights above a quarter, a caster
// without its spell above a third.
constexpr int32_t WOUNDED_SHARE = 2, FIGHTER_SHARE = 4, NO_SPELL_SHARE = 3;
// Number of foes from which a ring spell is tried first. The battle mage also uses RING3_FROM as
// the crowd it no longer fights hand to hand.
constexpr int32_t RING3_FROM = 4, RING6_FROM = 6;
// The warp attack's three ways of choosing among the foes it can reach.
constexpr int WARP_CHOICES = 3;

// Works only while the two sides are numbered 0 and 1.
uint32_t otherSide(const BattleUnit* unit) { return 1 - unit->record.side; }

void faceTarget(BattleUnit* unit) {
  const BattleUnit* t = unit->target;
  // A unit that targets itself, as a healer may, keeps its heading, since there is no direction
  // from a point to itself.
  if (!t || t == unit) return;
  unit->heading = bearingDegrees(unit->position.x, unit->position.z, t->position.x, t->position.z);
}

// The 50-frame guard of a caster without its spell.
void guardForTactic(BattleUnit* unit) {
  // A third of the defence is added as the bonus: a defence of 30 gives 10.
  unit->guardBonus = unit->record.defence / 3.0f;
  unit->waitFrames = TACTIC_GUARD_FRAMES;
  unit->state = showGuardMessage;
}

// Class 6 shares the healer's tactic but not this fallback: without its spell it may fight, while
// class 2 only guards or retreats.
void noSpellFallback(BattleUnit* unit) {
  if (unit->record.classId == 2)
    tacticHealerNoSpell(unit);
  else
    tacticNoSpell(unit);
}

// The foes a warp can reach: alive, idle and with a free cell beside them.
int32_t collectWarpCandidates(const BattleUnit* unit, BattleUnit** list) {
  // The list needs room for one entry per shared slot, because nothing here checks its length.
  int32_t n = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (u && u->record.side == otherSide(unit) && u->record.hp > 0 && u->state == holdUnitIdle &&
        !isUnitSurrounded(u))
      list[n++] = u;
  }
  return n;
}

// Without a foe to warp to: a party unit heals or attacks as a healer. The
// healer's rules look after side 0 and aim at side 1, so a monster (the
// boss) acts as a caster of its own side instead.
void warpFallback(BattleUnit* unit) {
  if (unit->record.side == SIDE_PARTY)
    tacticHealer(unit);
  else
    enemyTacticCaster(unit);
}

}  // namespace

void autoBattleChoice(BattleUnit* unit) {
  if (!stepYesNoCursor(&unit->yesNoCursor)) return;
  // Cursor 0 is the refusing answer and leads back to the command menu. Any other value turns auto
  // battle on, and this unit's present turn is already played by its tactic.
  if (unit->yesNoCursor == 0) {
    unit->state = runCommandMenu;
    return;
  }
  unit->state = partyAutoTurn;
  setAutoBattle(1);
}

void drawAutoBattleChoice(const BattleUnit* unit) {
  drawBattleYesNo(CHOICE_X, CHOICE_Y, static_cast<uint32_t>(unit->yesNoCursor), CHOICE_TITLE);
}

void partyAutoTurn(BattleUnit* unit) {
  // Tested on every update of the wait, so a unit that becomes unable to act while waiting still
  // loses its turn.
  if (!canUnitAct(unit)) {
    unit->waitFrames = AUTO_SKIPPED_TURN_FRAMES;
    unit->state = waitSkippedTurn;
    return;
  }
  unit->waitFrames -= 1;
  if (unit->waitFrames < 1) runClassTactic(unit);
}

void runClassTactic(BattleUnit* unit) {
  switch (unit->record.classId) {
    case 2:
    case 6: tacticHealer(unit); break;
    case 3:
    case 7: tacticBattleMage(unit); break;
    case 4: tacticWitch(unit); break;
    case 8: tacticSpinner(unit); break;
    default: tacticFighter(unit); break;
  }
}

void tacticFighter(BattleUnit* unit) {
  // With hpMax 40 the limit is 10: at 11 HP the unit goes for the nearest monster, at 10 it
  // guards.
  if (unit->record.hp > unit->record.hpMax / FIGHTER_SHARE) {
    unit->target = findNearestUnitOfSide(unit->position.x, unit->position.z, SIDE_MONSTERS);
    unit->state = startPathApproach;
  } else {
    startGuard(unit);
  }
}

// Healing comes before curing and curing before attacking. Only the choice is made here; the
// chosen state counts again when it runs and may find a different field.
void tacticHealer(BattleUnit* unit) {
  if (countWeakUnits(SIDE_PARTY, WOUNDED_SHARE) > 0)
    unit->state = tacticHeal;
  else if (collectStatusBits(SIDE_PARTY) != 0)
    unit->state = tacticCure;
  else
    unit->state = tacticAttackSpell;
}

void tacticHeal(BattleUnit* unit) {
  // Exactly one wounded ally gets the single heal. Any other count takes the heal for all,
  // including zero if nobody is wounded any more by the time this state runs.
  const int32_t spell = countWeakUnits(SIDE_PARTY, WOUNDED_SHARE) == 1 ? SPELL_HEAL : SPELL_HEAL_ALL;
  if (canCastSpell(unit, spell))
    castTacticSpell(unit, spell, SIDE_PARTY);
  else
    noSpellFallback(unit);
}

void tacticCure(BattleUnit* unit) {
  const uint32_t bits = collectStatusBits(SIDE_PARTY);
  // Paralysis goes first when both ailments are about. If its cure cannot be cast, the poison cure
  // is not tried instead and the unit falls back as a caster without a spell.
  const bool paralysis = (bits & STATUS_PARALYSIS) != 0;
  const int32_t spell = paralysis ? SPELL_CURE_PARALYSIS : SPELL_CURE_POISON;
  if (canCastSpell(unit, spell))
    castCureSpell(unit, spell, SIDE_PARTY, paralysis ? STATUS_PARALYSIS : STATUS_POISON);
  else
    noSpellFallback(unit);
}

void tacticAttackSpell(BattleUnit* unit) {
  const int32_t n = countUnitsOfSide(SIDE_MONSTERS);
  const int32_t first = n >= RING6_FROM ? SPELL_FIRE_RING6 : n >= RING3_FROM ? SPELL_FIRE_RING3 : SPELL_FIRE;
  // Steps down to weaker fire spells until one can be cast, which relies on their numbers being
  // consecutive. Six foes try 2, 1, 0; four or five try 1, 0; fewer try only 0.
  for (int32_t spell = first; spell >= SPELL_FIRE; --spell)
    if (canCastSpell(unit, spell)) {
      castTacticSpell(unit, spell, SIDE_MONSTERS);
      return;
    }
  noSpellFallback(unit);
}

void castTacticSpell(BattleUnit* unit, int32_t spell, uint32_t side) {
  unit->spell = spell;
  // Only a spell with a single target picks one here; for the others unit->target stays as it was.
  // An attack goes to the lowest HP, anything else to the most injured.
  if (g_spellTable[spell].targetCount == 1) {
    unit->target = g_spellTable[spell].category != SPELL_ATTACK ? findMostInjuredAlly(unit, side)
                                                                 : findLowestHpUnit(unit, side);
    faceTarget(unit);
  }
  // Set before the cast, so that a state chosen inside castSpell would not be overwritten.
  unit->state = finishSpellEffect;
  castSpell(unit);
}

void castCureSpell(BattleUnit* unit, int32_t spell, uint32_t side, uint32_t bit) {
  unit->spell = spell;
  if (g_spellTable[spell].targetCount == 1) {
    unit->target = findUnitWithStatus(unit, side, bit);
    faceTarget(unit);
  }
  unit->state = finishSpellEffect;
  castSpell(unit);
}

void tacticHealerNoSpell(BattleUnit* unit) {
  if (!isSideUnitInReach(unit, SIDE_MONSTERS))
    guardForTactic(unit);
  else
    unit->state = startRetreat;
}

void tacticNoSpell(BattleUnit* unit) {
  // A third is more than the quarter tacticFighter asks for, so a unit sent there from here
  // attacks and does not guard.
  if (unit->record.hp > unit->record.hpMax / NO_SPELL_SHARE)
    tacticFighter(unit);
  else if (!isSideUnitInReach(unit, SIDE_MONSTERS))
    guardForTactic(unit);
  else
    unit->state = startRetreat;
}

void tacticBattleMage(BattleUnit* unit) {
  if (countWeakUnits(SIDE_PARTY, WOUNDED_SHARE) > 0)
    unit->state = tacticHeal;
  else if (collectStatusBits(SIDE_PARTY) != 0)
    unit->state = tacticCure;
  else if (!isSideUnitInReach(unit, SIDE_MONSTERS))
    unit->state = tacticAttackSpell;
  else if (countUnitsOfSide(SIDE_MONSTERS) < RING3_FROM)
    tacticFighter(unit);
  else
    unit->state = tacticAttackSpell;
}

void tacticWitch(BattleUnit* unit) {
  if (randomBelow(2) != 0)
    unit->state = tacticWarpAttack;
  else
    tacticHealer(unit);
}

void tacticWarpAttack(BattleUnit* unit) {
  // One entry for each slot that collectWarpCandidates walks through, so the list cannot overflow.
  BattleUnit* list[SLOT_SHARED_END - SLOT_SHARED_FIRST];
  const int32_t n = collectWarpCandidates(unit, list);
  if (n == 0) {
    warpFallback(unit);
    return;
  }
  BattleUnit* chosen = nullptr;
  // Each draw stands for one rule: 0 takes the lowest HP, 1 the farthest foe, 2 the nearest.
  switch (randomBelow(WARP_CHOICES)) {
    case 0: chosen = pickLowestHpCandidate(list, n); break;
    case 1: chosen = pickFarthestCandidate(list, n, unit->position.x, unit->position.z); break;
    default: chosen = pickNearestCandidate(list, n, unit->position.x, unit->position.z); break;
  }
  if (!chosen) {
    warpFallback(unit);
    return;
  }
  unit->target = chosen;
  unit->state = startWarpAttackHandOver;
}

void tacticSpinner(BattleUnit* unit) {
  // The weapon is tested first, so a bearer of another weapon uses up no random number. With the
  // right one the spin comes up one time in three.
  if (unit->record.weaponId == SPINNER_WEAPON && randomBelow(3) == 0)
    unit->state = spinAttack;
  else
    tacticFighter(unit);
}

// Away from the foes' centre, as far as one move takes the unit.
void startRetreat(BattleUnit* unit) {
  float cx = 0.0f, cz = 0.0f;
  if (!computeSideCentre(SIDE_MONSTERS, &cx, &cz)) {
    unit->state = finishUnitAction;
    return;
  }
  // The bearing points at the foes' centre and the 180 degrees turn it round: foes at 90 send the
  // unit towards -90.
  const float h = bearingDegrees(unit->position.x, unit->position.z, cx, cz);
  float rx, rz;
  polarOffset(&rx, &rz, unit->position.x, unit->position.z, h - 180.0f, RETREAT_DISTANCE);
  snapToArenaCell(&rx, &rz, rx, rz);
  rx += 1.0f;
  rz -= 1.0f;
  planApproachPaths(unit, unit->position.x, unit->position.z, rx, rz);
  unit->moveAllowance = tacticReach(unit);
  unit->stepsLeft = 1;
  unit->state = walkTacticPath;
}

void walkTacticPath(BattleUnit* unit) {
  // The allowance is tested first, so no further step is started once less than 2 is left. Written
  // as a negated comparison, it also ends the walk on NaN.
  if (!(unit->moveAllowance >= 2.0f) || !startNextPathStep(unit)) {
    unit->state = finishUnitAction;
    return;
  }
  unit->state = walkTacticSubSteps;
}

void walkTacticSubSteps(BattleUnit* unit) {
  moveUnitSubStep(unit);
  unit->subSteps -= 1;
  if (unit->subSteps <= 0) unit->state = walkTacticPath;
}

void registerAutoBattleCommand() {
  g_commandStarts[COMMAND_AUTO] = [](BattleUnit* unit) {
    // The prompt opens on the refusing answer, so confirming at once does not start auto battle.
    unit->yesNoCursor = 0;
    unit->state = autoBattleChoice;
  };
  registerUnitStateView(autoBattleChoice, VIEW_OVERLAYS | VIEW_CHOOSING, drawAutoBattleChoice);
  registerUnitStateView(partyAutoTurn, VIEW_OVERLAYS, drawUnitInfoPanel);
}
