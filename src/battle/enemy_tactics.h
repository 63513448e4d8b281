// A monster's turn: after the turn delay it picks its tactic by its
// behaviour kind. Fighters walk up to the nearest party unit and strike.
#pragma once

#include <cstdint>

struct BattleUnit;

void enemyTurnStart(BattleUnit* unit);
void enemyByKind(BattleUnit* unit);
void enemyTacticFighter(BattleUnit* unit);
void enemyApproachNearest(BattleUnit* unit);
// The unit of the side nearest to (x, z) on the ground; ties keep the
// earlier slot; null when the side has none.
BattleUnit* findNearestUnitOfSide(float x, float z, uint32_t side);
