// What a won battle pays: the gold the beaten monsters carried and the
// experience they were worth, given whole to every unit of the player's
// side still on the arena; 1000 experience is a level, with a growth by
// class and HP and MP refilled. Side-0 records are copied back into the
// party table or the roster they came from.
#pragma once

#include <cstdint>

#include "battle/battle.h"
#include "state/records.h"

struct BattleUnit;
struct MessageWindowWork;

// Called by the victory right after it opened the message window: queues
// the reward and level-up lines and pays. Nothing without a window.
void awardBattleRewards(BattleState* state);
void shareExperience(MessageWindowWork* window, uint32_t experience);
void giveExperience(MessageWindowWork* window, BattleUnit* unit, uint32_t experience);
void levelUpUnit(BattleUnit* unit);
void applyGrowthA(BattleUnit* unit);
void applyGrowthB(BattleUnit* unit);
void applyGrowthC(BattleUnit* unit);
void applyGrowthD(BattleUnit* unit);

// Every live unit, in slot order, into the table its team came from.
void writeBackAllUnits();
// The table of the team on the board (roster for the monster team).
void writeBackUnitRecord(const CharacterRecord& record);
// Over the first party member with the same id; side-1 records go nowhere.
void writeBackToParty(const CharacterRecord& record);
// Over the roster entry in use with the same roster index.
void writeBackToRoster(const CharacterRecord& record);
