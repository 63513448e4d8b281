#include "battle/enemy_tactics.h"

#include "battle/approach.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "field/grid.h"

namespace {

constexpr uint32_t KIND_FIGHTER = 0, KIND_FIGHTER_TOO = 2;

}  // namespace

void enemyTurnStart(BattleUnit* unit) {
  unit->waitFrames -= 1;
  if (unit->waitFrames < 1) unit->state = enemyByKind;
}

// Casters and bosses fight like the plain approach until their spells,
// summons and warps are in the game.
void enemyByKind(BattleUnit* unit) {
  const uint32_t kind = unit->record.behaviourKind;
  unit->state = kind == KIND_FIGHTER || kind == KIND_FIGHTER_TOO ? enemyTacticFighter
                                                                 : enemyApproachNearest;
}

void enemyTacticFighter(BattleUnit* unit) { unit->state = enemyApproachNearest; }

void enemyApproachNearest(BattleUnit* unit) {
  unit->target = findNearestUnitOfSide(unit->position.x, unit->position.z, SIDE_PARTY);
  unit->state = startPathApproach;
}

BattleUnit* findNearestUnitOfSide(float x, float z, uint32_t side) {
  BattleUnit* best = nullptr;
  float bestDistance = 0.0f;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != side) continue;
    const float d = groundDistance(platform::Vec3{x, 0.0f, z}, u->position);
    if (!best || d < bestDistance) {
      best = u;
      bestDistance = d;
    }
  }
  return best;
}
