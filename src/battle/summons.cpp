/*
 * Places a summoner's monsters in one call, then runs two separate state chains. Each new unit
 * rises through summonRise until it stands idle, while the summoner waits in waitSummonsSettled
 * for all others to settle, counts down a pause and goes idle itself.
 */
#include "battle/summons.h"

#include "battle/arena.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/util.h"
#include "field/grid.h"
#include "sound/sound.h"
#include "state/records.h"

namespace {

constexpr float SUMMON_HEADINGS[SUMMON_HEADING_COUNT] = {0, 90, 180, 270};
constexpr float SUMMON_DISTANCES[SUMMON_DISTANCE_COUNT] = {4.0f, 2.0f, 6.0f};
constexpr float SUMMON_FACING = 270.0f;

}  // namespace

// The monster is drawn for every free point, before the spawn is tried: a
// point whose spawn finds no slot still moves the random sequence on.
void placeSummons(BattleUnit* summoner) {
  for (float h : SUMMON_HEADINGS) {
    for (float d : SUMMON_DISTANCES) {
      float x, z;
      polarOffset(&x, &z, summoner->position.x, summoner->position.z, h, d);
      if (!isSummonPointFree(x, z)) continue;
      const CharacterRecord& record = g_monsterTable[static_cast<size_t>(randomBelow(SUMMON_POOL))];
      if (BattleUnit* u = spawnUnitGetWork(record, x, SUMMON_START_Y, z, SUMMON_FACING)) {
        u->state = summonRise;
        requestSound(SOUND_M_CALL, 0);
      }
      // One monster per heading: the first free distance ends the search, even when the spawn
      // failed.
      break;
    }
  }
  summoner->state = waitSummonsSettled;
}

// Bounds and occupants are tested at the snapped corner, the barred cell from the raw point.
uint32_t isSummonPointFree(float x, float z) {
  float sx, sz;
  snapToArenaCell(&sx, &sz, x, z);
  if (!isInsideRangeBounds(sx, sz)) return 0;
  if (isArenaCellBarred(getArenaCellIndex(x, z))) return 0;
  if (isUnitAtPoint(sx, sz)) return 0;
  return 1;
}

void summonRise(BattleUnit* unit) {
  unit->heading += SUMMON_SPIN;
  if (unit->heading >= 360.0f) unit->heading -= 360.0f;
  unit->position.y += SUMMON_RISE;
  if (unit->position.y < UNIT_GROUND_Y) return;
  // Steps of 0.1 rarely land exactly on the ground height, so the last one is set to it; the
  // heading is likewise put straight after the 45-degree spin steps.
  unit->position.y = UNIT_GROUND_Y;
  unit->heading = SUMMON_FACING;
  unit->state = holdUnitIdle;
}

void waitSummonsSettled(BattleUnit* summoner) {
  if (isOtherUnitBusy(summoner)) return;
  summoner->counter = SUMMON_COOLDOWN_FRAMES;
  summoner->state = summonCooldown;
}

void summonCooldown(BattleUnit* summoner) {
  summoner->counter -= 1;
  if (summoner->counter >= 1) return;
  summoner->counter = 0;
  summoner->state = holdUnitIdle;
  // The range map is cleared only here, once the pause is over.
  clearRangeMap();
}
