// Field enemies: visible monsters in the map-character slots 10..29 (group
// 14) that hunt the party; touching one starts its event (typically a
// battle). Four kinds share the chase:
// - the chaser follows the leader's trail, dashes at a walker in a clear
//   line and otherwise keeps going, turning aside at obstacles toward the
//   tail of the party;
// - the wanderer (behaviour kind 10) walks at random and pursues the party
//   while it is within 12.0;
// - the lurker, placed by a map change, stays unseen until the party has
//   left its cell and 250 more frames have passed, then chases;
// - the dormant enemy stands until a script starts its visible 250-frame
//   countdown, then chases.
// Enemies placed by a map change or a script run under the timed update
// (no step-start reset, no cell freeing); kind-10 wanderers are map
// characters and run under theirs.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "field/grid.h"

inline constexpr float ENEMY_SIGHT_TOLERANCE = 0.5f;  // across the line of sight
inline constexpr int32_t ENEMY_SIGHT_CELLS = 51;      // a longer line counts as blocked
inline constexpr float ENEMY_HEADING_TOLERANCE = 0.25f;
inline constexpr int32_t ENEMY_WANDER_PAUSE = 200;
inline constexpr float ENEMY_PURSUIT_DISTANCE = 12.0f;
inline constexpr int32_t ENEMY_WAIT_FRAMES = 250;  // the lurk and the countdown
inline constexpr float ENEMY_COUNTDOWN_X = 310.0f, ENEMY_COUNTDOWN_Y = 10.0f;
inline constexpr float DORMANT_ENEMY_Y = 0.0f;

// How an enemy placed by a map change begins.
enum EnemySpawnMode : int32_t {
  ENEMY_MODE_LURK = 0,
  ENEMY_MODE_CHASE = 1,  // any other value: it does nothing
};

// Puts the field enemies into the hooks of the map characters (kind 10) and
// of the map change (the enemy of a warp with an object).
void registerFieldEnemyHooks();

// The enemy of a map change: 1, or 0 when slots 10..29 are full.
int spawnNpcWithMode(float x, float y, float z, float angle, int32_t modelId, int32_t tag,
                     int32_t mode);
// A dormant enemy standing on the cell centre at height 0 with its timer at
// 250; null when slots 10..29 are full.
WalkerWork* spawnDormantEnemy(float x, float z, float angle, int32_t modelId, int32_t tag);
// 1 when one of slots 10..29 is free.
int hasFreeEnemySlot();
// The first live enemy (or map character) of slots 10..29 with the tag
// begins its countdown.
void startCountdownOfTag(int32_t tag);
// Every live task of slots 10..29 of group 14 with the tag: mode 1 begins
// its countdown, any other mode stops it.
void setEnemyStateByEvent(int32_t eventNumber, int32_t mode);

// The timed update and its draw: the countdown number, then the model as a
// map character draws it.
void updateTimedNpc(TaskSlot* slot);
void drawTimedNpc(TaskSlot* slot);
// 1 in the two lurking states, in which an enemy is not drawn.
int isLurking(const WalkerWork* work);

// 1 when the point's cell is the cell of one of the first g_partyCount
// walkers or one of the four cells next to it (by cell index).
int touchesParty(float x, float z);
// The first walker of slots 0..3 in a clear line along a column or a row.
WalkerWork* findPartyInSight(const WalkerWork* work);
// 1 when a cell of attribute 1 lies on the line between the two points'
// cells (a row, or a column), when the line is longer than 51 cells or when
// either point lies off the map. Occupied cells and water do not block.
int isRowBlocked(float x1, float z1, float x2, float z2);
int isColumnBlocked(float x1, float z1, float x2, float z2);
// 0, 90, 180 or 270 toward the target: along the row when within 0.25 of
// it, else along the column when within 0.25 of that, else 0.
int32_t headingToward(const WalkerWork* work, const WalkerWork* target);
// 1 when one of the first g_partyCount walkers lies within the distance on
// the ground.
int isPartyWithin(const WalkerWork* work, float distance);
// 1 when a walker of slots 0..3 stands on the enemy's cell.
int sharesCellWithParty(const WalkerWork* work);

// Chaser.
void fieldEnemyChase(WalkerWork* work);
void chaseStep0(WalkerWork* work);
void chaseStep90(WalkerWork* work);
void chaseStep180(WalkerWork* work);
void chaseStep270(WalkerWork* work);
void chaseStepAlong(WalkerWork* work, int32_t heading);
// A step toward the heading, else to the sides in the order the tail walker
// (slot 3) gives, else back; the chosen heading, or -1 when every way is
// blocked (the enemy then stands and no cell changes). At most four tries.
int32_t chooseChaseTurn(WalkerWork* work, int32_t heading);
int32_t choosePursueTurn(WalkerWork* work, int32_t heading);
// After a choice: the cell ahead occupied, its own cell freed.
void claimEnemyCells(WalkerWork* work, int32_t chosenHeading);

// Wanderer.
void fieldEnemyWander(WalkerWork* work);
void enemyRandomStep(WalkerWork* work);
void enemyWanderStep0(WalkerWork* work);
void enemyWanderStep90(WalkerWork* work);
void enemyWanderStep180(WalkerWork* work);
void enemyWanderStep270(WalkerWork* work);
void fieldEnemyPursue(WalkerWork* work);
void fieldEnemyPursueStep(WalkerWork* work);
void enemyPursueStep0(WalkerWork* work);
void enemyPursueStep90(WalkerWork* work);
void enemyPursueStep180(WalkerWork* work);
void enemyPursueStep270(WalkerWork* work);
void enemyStepThen(WalkerWork* work, int32_t heading, WalkerStateFn next);

// Dormant enemy and lurker.
void startNpcCountdown(WalkerWork* work);
void npcCountdown(WalkerWork* work);
void enemyWaitStart(WalkerWork* work);
void enemyWaitTimer(WalkerWork* work);
