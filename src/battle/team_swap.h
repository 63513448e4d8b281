// Team swap: one player team stands on the arena at a time, the character
// team or the monster team. A swap walks every side-0 unit off the south
// edge, one per turn, then spawns the other team beyond that edge and walks
// each of its units in to a home cell, one per turn.
#pragma once

#include <cstdint>

#include "battle/battle.h"
#include "state/records.h"

struct BattleUnit;

inline constexpr int HOME_CELL_COUNT = 36;
inline constexpr float TEAM_ENTRY_Z = -19.0f;

// The return prompt of command 8 (send the monster team back).
void confirmTeamReturn(BattleUnit* unit);
void drawTeamReturnPrompt(const BattleUnit* unit);
// The leaving phase with this unit first, the other side-0 units after it
// in slot order, wrapping; nothing while no battle task is in use.
void startTeamLeaving(BattleUnit* unit);
// The after-action checks of the two phases.
void continueTeamLeaving(BattleState* state);
void continueTeamArriving(BattleState* state);
// Spawns the side-0 team not on the board and starts the arriving phase.
void bringInOtherTeam(BattleState* state);
void spawnTeamAtEdge(BattleState* state, const CharacterRecord* records, int32_t count);
int32_t countUnitsAtHome();
uint32_t isUnitNearPoint(float x, float z);
// Home candidate i (9 columns by 4 rows).
void homeCell(int32_t i, float* x, float* z);
// Command 8 and the display's row of its prompt.
void registerTeamReturnCommand();
