// Auto battle and the party's tactics. Command 10, after a yes/no prompt,
// sets the battle's auto-battle flag; from then on every unit of the
// player's side takes its turn by the tactic of its class instead of the
// command menu, until the player presses A. Tactics choose between healing,
// curing, attack spells, melee, guarding, a retreat, the warp attack and
// the spin attack by fixed rules and a few random draws.
#pragma once

#include <cstdint>

struct BattleUnit;

// Spells a tactic chooses.
inline constexpr int32_t SPELL_FIRE = 0;         // one enemy
inline constexpr int32_t SPELL_FIRE_RING3 = 1;   // ring of 3
inline constexpr int32_t SPELL_FIRE_RING6 = 2;   // ring of 6
inline constexpr int32_t SPELL_HEAL = 3;         // one ally
inline constexpr int32_t SPELL_HEAL_ALL = 4;     // all allies
inline constexpr int32_t SPELL_CURE_POISON = 7;
inline constexpr int32_t SPELL_CURE_PARALYSIS = 9;

inline constexpr int32_t AUTO_SKIPPED_TURN_FRAMES = 50;
inline constexpr int32_t TACTIC_GUARD_FRAMES = 50;
inline constexpr float RETREAT_DISTANCE = 36.0f;
// The weapon whose class-8 bearer spins under the tactic.
inline constexpr uint32_t SPINNER_WEAPON = 19;

// States.
void autoBattleChoice(BattleUnit* unit);
void partyAutoTurn(BattleUnit* unit);
void tacticFighter(BattleUnit* unit);
void tacticHealer(BattleUnit* unit);
void tacticHeal(BattleUnit* unit);
void tacticCure(BattleUnit* unit);
void tacticAttackSpell(BattleUnit* unit);
void tacticBattleMage(BattleUnit* unit);
void tacticWitch(BattleUnit* unit);
void tacticWarpAttack(BattleUnit* unit);
void tacticSpinner(BattleUnit* unit);
void startRetreat(BattleUnit* unit);
void walkTacticPath(BattleUnit* unit);
void walkTacticSubSteps(BattleUnit* unit);

// The tactic of a class (1..8); classes outside fight.
void runClassTactic(BattleUnit* unit);
// What a caster does without the spell it wanted: class 2 guards or
// retreats, any other class fights while it can.
void tacticHealerNoSpell(BattleUnit* unit);
void tacticNoSpell(BattleUnit* unit);
void castTacticSpell(BattleUnit* unit, int32_t spell, uint32_t side);
void castCureSpell(BattleUnit* unit, int32_t spell, uint32_t side, uint32_t bit);

void drawAutoBattleChoice(const BattleUnit* unit);
// Command 10 and the display's rows of the auto-battle states.
void registerAutoBattleCommand();
