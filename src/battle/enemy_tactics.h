// A monster's turn: after the turn delay it picks its tactic by its
// behaviour kind. Fighters walk up to the nearest party unit and strike;
// the last one standing may flee or call for help, and one whose weapon
// allows it may spin. Casters heal their side or cast attack spells. The
// boss warps, summons or casts. A call for help brings one copy of the
// caller in from beyond the far edge; it walks in and takes turns from the
// next list on.
#pragma once

#include <cstdint>

struct BattleUnit;

// Behaviour kinds of the monster records.
inline constexpr uint32_t BEHAVIOUR_FIGHTER = 0;
inline constexpr uint32_t BEHAVIOUR_CASTER = 1;
inline constexpr uint32_t BEHAVIOUR_FIGHTER_TOO = 2;
inline constexpr uint32_t BEHAVIOUR_BOSS = 5;

inline constexpr int HELP_COLUMN_COUNT = 14;  // x -13, -11, ..., 13
inline constexpr float HELP_COLUMN_REACH = 2.0f;
inline constexpr float HELP_ENTRY_Z = 21.0f;  // beyond the far edge
inline constexpr float HELP_ENTRY_HEADING = 270.0f;
inline constexpr float HELP_NO_COLUMN = 100.0f;
inline constexpr int32_t HELP_ENTRY_DELAY = 20;
inline constexpr int32_t HELP_WALK_STEPS = 8;  // or one more
inline constexpr int32_t SUMMON_DELAY_FRAMES = 10;
inline constexpr int32_t SUMMON_RANGE_STEPS = 4;
// A summon needs fewer monsters than this on the arena.
inline constexpr int32_t SUMMON_BELOW = 3;

// States.
void enemyTurnStart(BattleUnit* unit);
void enemyByKind(BattleUnit* unit);
void enemyApproachNearest(BattleUnit* unit);
void enemyTacticFighter(BattleUnit* unit);
void startReinforcementWalkIn(BattleUnit* unit);
void reinforcementWalkIn(BattleUnit* unit);
void waitReinforcementsThenEndTurn(BattleUnit* unit);
void enemyTacticCaster(BattleUnit* unit);
void enemyHealAllies(BattleUnit* unit);
void castChosenSpell(BattleUnit* unit);
void enemyAttackSpell(BattleUnit* unit);
void enemyTacticBoss(BattleUnit* unit);
void summonDelay(BattleUnit* unit);
void startSummon(BattleUnit* unit);

// 1 when the unit's line toward heading 90 is clear of the other side.
uint32_t canFlee(const BattleUnit* unit);
// Sends a copy of the caller in from beyond the far edge: 1 when it came.
// Its reward is added to the battle's at once.
uint32_t callForHelp(BattleUnit* unit);
// A column no live unit's x is within 2.0 of, drawn at random; 100.0 when
// every one is taken.
float pickFreeHelpColumn();
uint32_t isHelpColumnTaken(float x);
// Summons when fewer than three monsters stand; else casts.
void tryStartSummon(BattleUnit* unit);
// The first spell of the list whose level needed is at most the level, or -1.
int32_t pickSpellForLevel(int32_t level, int32_t count, const int32_t* list);
uint32_t chooseSingleHeal(BattleUnit* unit);
uint32_t chooseGroupHeal(BattleUnit* unit);
