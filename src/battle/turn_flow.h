// The battle's sequence of states: the opening message naming the
// monsters, the turn list of up to ten units, the next living unit's turn,
// the turn state with its two keys (A ends auto battle, Shift pauses), and
// the checks run whenever every unit idles and no pop-up is shown: the
// battle goes on, is won, lost, or ends in a completed escape.
#pragma once

#include <cstdint>

#include "battle/battle.h"

struct MessageWindowWork;

inline constexpr float BATTLE_MESSAGE_Y = 366.0f;
inline constexpr float BATTLE_NORMAL_EYE_HEIGHT = 60.0f;

// States.
void runBattleIntro(BattleState* state);
void selectNextBattleUnit(BattleState* state);
void runBattleTurn(BattleState* state);
void runBattlePauseChoice(BattleState* state);
void finishBattleTask(BattleState* state);
void continueBattle(BattleState* state);
// Hands the turn order to the monsters: they are listed first from now on.
void startEnemyPhase(BattleState* state);

// The turn list.
void clearTurnList(BattleState* state);
// Appends every live unit of the side in slot order from `index`; returns
// the next index. The index never passes the last entry, so of a surplus
// only the unit found last keeps a place there.
int32_t appendUnitsOfSide(BattleState* state, uint32_t side, int32_t index);
void listUnitsOfSide(BattleState* state, uint32_t side);
void buildTurnOrder(BattleState* state, uint32_t firstSide);
void rebuildTurnList(BattleState* state);

int32_t countUnitsOfSide(uint32_t side);
uint32_t isAnyUnitBusy();
// 1 when a live unit other than this one is in a state other than idle.
uint32_t isOtherUnitBusy(const BattleUnit* unit);
uint32_t isAutoBattle();
uint32_t isEscaping();
void setAutoBattle(uint32_t on);
// Task flags of the groups the battle's actions create: units, spell
// visuals, shots, damage digits and rising labels.
void setBattleGroupsFlag(uint32_t mode);

void clearKindTally(KindTally* tally);
void countMonsterKinds(KindTally* tally, const int32_t* ids, int32_t count);
void queueKindTallyLines(MessageWindowWork* window, const KindTally* tally);

void checkAfterAction(BattleState* state);
void checkBattleOutcome(BattleState* state);
void winBattle(BattleState* state);
void loseCharacterTeam(BattleState* state);
void loseMonsterTeam(BattleState* state);
void handleBattleKeys(BattleState* state);
// The message window of the battle's results, or null when one is open.
MessageWindowWork* openBattleMessage();

void drawBattlePauseChoice(const BattleState* state);
