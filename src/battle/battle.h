// The battle task (slot 110): a random encounter, script command 44 (an
// event battle against the map's random monsters, after which the walkers
// go back on their cells) or script command 15 (a scripted battle listing
// its monsters and cells) creates it. It builds the arena, places the party
// and the monsters as unit tasks, lists the turn order, plays the battle
// music and runs the turn flow's states; every frame it then sets the
// battle camera. A state that clears `alive` ends the battle in the same
// update: the battle's tasks are freed and the field comes back, or the
// title after a defeat.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

struct BattleUnit;
struct EventRunnerWork;

inline constexpr int TURN_LIST_MAX = 10;
inline constexpr int MONSTER_CELL_COUNT = 60;
inline constexpr int BATTLE_MONSTERS_MAX = 6;
inline constexpr int KIND_TALLY_SIZE = 15;
inline constexpr float BATTLE_START_EYE_HEIGHT = 5.0f;
inline constexpr float BATTLE_CAMERA_HEADING = 270.0f;

enum BattleTeam : uint32_t { TEAM_CHARACTERS = 0, TEAM_MONSTERS = 1 };
enum SwapPhase : uint32_t { SWAP_NONE = 0, SWAP_LEAVING = 1, SWAP_ARRIVING = 2 };

struct KindTally {
  int32_t ids[KIND_TALLY_SIZE];
  int32_t counts[KIND_TALLY_SIZE];
};

struct BattleState;
using BattleStateFn = void (*)(BattleState*);

struct BattleState {
  uint32_t alive;
  float eye[3];           // x, height (the zoom), z
  float cameraTarget[3];  // y stays 0
  float cameraHeading;    // from the target toward the eye; always 270
  uint32_t firstSide;     // listed first when the turn list is rebuilt
  uint32_t gameOver;      // the character team was wiped out
  int32_t pauseCursor;
  BattleStateFn state;
  uint32_t scripted;
  uint32_t escaping;
  uint32_t autoBattle;
  uint32_t goldWon;
  uint32_t expWon;
  int32_t freeCellCount;
  int32_t freeCellX[MONSTER_CELL_COUNT];
  int32_t freeCellZ[MONSTER_CELL_COUNT];
  BattleUnit* turnList[TURN_LIST_MAX];
  uint32_t returnToMap;
  uint32_t teamOnBoard;  // BattleTeam of the side-0 units
  uint32_t swapPhase;    // SwapPhase
  BattleUnit* currentUnit;
  int32_t monsterIds[BATTLE_MONSTERS_MAX];
  KindTally kindTally;
};

// The battle's work while slot 110 holds it, else null.
BattleState* battleState();
// The same, only while the battle is alive.
BattleState* liveBattleState();

// 1 on success, 0 when slot 110 is taken (nothing else happens then).
uint32_t startBattle(uint32_t returnToMap);
// Script command 44: hides every task and starts an event battle.
void startEventBattle(EventRunnerWork* runner);
// Script command 15: count, then id, column and row of each monster.
void handleScriptedBattleOp(EventRunnerWork* runner);
void startScriptedBattle(EventRunnerWork* runner);
// The runner's wait step of both commands: on once slot 110 is free.
void waitBattleEnd(EventRunnerWork* runner);

void updateBattle(TaskSlot* slot);
void drawBattle(TaskSlot* slot);

void placePartyUnits();
void placeRandomBattleUnits(BattleState* state);
void placeScriptedBattleUnits(BattleState* state, EventRunnerWork* runner);
void initMonsterCells(BattleState* state);
// Draws one cell of the placement list and removes it; 0 (nothing taken)
// when fewer than 2 are left.
uint32_t takeRandomCell(BattleState* state, int32_t* column, int32_t* row, int32_t* count);
void sumMonsterRewards(uint32_t* gold, uint32_t* experience);
void killBattleGroups();
void returnPartyToMap();

// The row of random monster ids an encounter kind fights (kind 0 and kinds
// above 4 fight row 0).
int32_t randomMonsterRow(int32_t encounterKind);

// Puts the battle into the field's hooks and registers commands 15 and 44.
void registerBattleHooks();
