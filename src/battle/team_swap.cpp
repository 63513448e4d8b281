/*
 * Exchanges the party and the monster team on the board in the middle of a battle. A confirmed
 * return lists the standing units to leave and sets SWAP_LEAVING; once the side is empty,
 * continueTeamLeaving spawns the other team at the edge and sets SWAP_ARRIVING. When enough units
 * stand at their home cells, continueTeamArriving ends the swap and builds a normal turn list of
 * both sides. Between these steps selectNextBattleUnit keeps the listed units taking turns.
 */
#include "battle/team_swap.h"

#include "battle/battle_camera.h"
#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "state/party.h"

namespace {

constexpr int HOME_COLUMNS = 9;
constexpr float HOME_XS[HOME_COLUMNS] = {1, 3, -1, 5, -3, 7, -5, 9, -7};
constexpr float HOME_ZS[HOME_CELL_COUNT / HOME_COLUMNS] = {-1, -3, -5, -7};
constexpr float HOME_REACH = 0.5f;
constexpr float ENTRY_HEADING = 90.0f;
constexpr float RETURN_PROMPT_X = 0, RETURN_PROMPT_Y = 120;
constexpr float RETURN_PROMPT_TITLE[4] = {1349, 390, 1470, 410};

// The units the arriving phase waits for: the incoming team, but never more
// than stand on the board (a unit that found no free slot never arrives).
int32_t incomingCount(const BattleState* state) {
  // bringInOtherTeam has already flipped teamOnBoard when this is asked, so it names the incoming
  // team.
  int32_t n = state->teamOnBoard == TEAM_MONSTERS ? g_monsterTeamCount : g_partyCount;
  if (n > PARTY_MAX) n = PARTY_MAX;
  const int32_t onBoard = countUnitsOfSide(SIDE_PARTY);
  return n < onBoard ? n : onBoard;
}

}  // namespace

// Cells fill a row from the middle columns outward, then move to the next row: i = 10 is column 1
// of row 1, at x 3 and z -3. Larger indices wrap round.
void homeCell(int32_t i, float* x, float* z) {
  *x = HOME_XS[i % HOME_COLUMNS];
  *z = HOME_ZS[(i / HOME_COLUMNS) % (HOME_CELL_COUNT / HOME_COLUMNS)];
}

void confirmTeamReturn(BattleUnit* unit) {
  if (!stepYesNoCursor(&unit->yesNoCursor)) return;
  // Cursor 0 declines and goes back to the command menu; the other choice starts the leaving.
  if (unit->yesNoCursor == 0) {
    unit->state = runCommandMenu;
    unit->yesNoCursor = 0;
    return;
  }
  startTeamLeaving(unit);
  unit->state = holdUnitIdle;
}

void drawTeamReturnPrompt(const BattleUnit* unit) {
  drawBattleYesNo(RETURN_PROMPT_X, RETURN_PROMPT_Y, static_cast<uint32_t>(unit->yesNoCursor),
                  RETURN_PROMPT_TITLE);
}

void startTeamLeaving(BattleUnit* unit) {
  BattleUnit* listed[PARTY_MAX] = {};
  int count = 0, first = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END && count < PARTY_MAX; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != SIDE_PARTY) continue;
    if (u == unit) first = count;
    listed[count++] = u;
  }
  BattleState* b = battleState();
  if (!b) return;
  clearTurnList(b);
  // Rotates the list so the unit that gave the command leaves first: with A, B, C listed and B
  // asking, the order is B, C, A. With nobody listed the loop does not run, so there is no modulo
  // by zero.
  for (int k = 0; k < count; ++k) b->turnList[k] = listed[(first + k) % count];
  b->swapPhase = SWAP_LEAVING;
  b->state = panToCurrentUnit;
}

void continueTeamLeaving(BattleState* state) {
  if (countUnitsOfSide(SIDE_PARTY) == 0) {
    bringInOtherTeam(state);
    // The old list was made for the team that left, so it is rebuilt from the units just spawned.
    clearTurnList(state);
    listUnitsOfSide(state, SIDE_PARTY);
  }
  state->state = selectNextBattleUnit;
}

void continueTeamArriving(BattleState* state) {
  if (countUnitsAtHome() >= incomingCount(state)) {
    state->swapPhase = SWAP_NONE;
    clearTurnList(state);
    state->firstSide = SIDE_PARTY;
    const int32_t next = appendUnitsOfSide(state, SIDE_PARTY, 0);
    appendUnitsOfSide(state, SIDE_MONSTERS, next);
    // The monster side may already be empty by the end of the swap; the battle is then won here
    // and no further unit is selected.
    if (countUnitsOfSide(SIDE_MONSTERS) == 0) {
      winBattle(state);
      return;
    }
  }
  state->state = selectNextBattleUnit;
}

void bringInOtherTeam(BattleState* state) {
  if (state->teamOnBoard == TEAM_MONSTERS)
    spawnTeamAtEdge(state, g_partyTable, g_partyCount);
  else
    spawnTeamAtEdge(state, g_monsterTeam, g_monsterTeamCount);
  // Flipped only after the spawn, because the branch above reads the old value to choose the
  // table.
  state->teamOnBoard = 1 - state->teamOnBoard;
  state->swapPhase = SWAP_ARRIVING;
}

void spawnTeamAtEdge(BattleState*, const CharacterRecord* records, int32_t count) {
  bool taken[HOME_CELL_COUNT];
  for (int i = 0; i < HOME_CELL_COUNT; ++i) {
    float x, z;
    homeCell(i, &x, &z);
    // Occupied cells are noted once, before any spawn. New units start at TEAM_ENTRY_Z and not on
    // their home cells, so the array, not another look at the board, keeps two of them from
    // getting the same home.
    taken[i] = isUnitNearPoint(x, z) != 0;
  }
  if (count > PARTY_MAX) count = PARTY_MAX;
  for (int32_t n = 0; n < count; ++n) {
    for (int i = 0; i < HOME_CELL_COUNT; ++i) {
      if (taken[i]) continue;
      taken[i] = true;
      float x, z;
      homeCell(i, &x, &z);
      // A record that finds all home cells taken never gets here and is not spawned.
      spawnUnitWithHome(records[n], x, UNIT_GROUND_Y, TEAM_ENTRY_Z, ENTRY_HEADING, x, z);
      break;
    }
  }
}

int32_t countUnitsAtHome() {
  int32_t n = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    const BattleUnit* u = unitInSlot(s);
    if (u && u->record.side == SIDE_PARTY && groundDistance(u->position, u->home) <= HOME_REACH) ++n;
  }
  return n;
}

uint32_t isUnitNearPoint(float x, float z) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s);
        u && groundDistance(u->position, platform::Vec3{x, UNIT_GROUND_Y, z}) <= HOME_REACH)
      return 1;
  return 0;
}

void registerTeamReturnCommand() {
  g_commandStarts[COMMAND_RETURN] = [](BattleUnit* unit) {
    // The prompt opens on the declining choice, whatever an earlier prompt left in the cursor.
    unit->yesNoCursor = 0;
    unit->state = confirmTeamReturn;
  };
  registerUnitStateView(confirmTeamReturn, VIEW_OVERLAYS, drawTeamReturnPrompt);
}
