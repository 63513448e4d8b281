// Map characters: people and creatures in slots 10..29 (group 14) that
// stand or stroll on the field and start their event when the leader,
// standing on one of the four cells next to them, presses RETURN or Z. They
// are walker tasks drawn as a model; their behaviour kind picks the first
// state.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "field/grid.h"

inline constexpr int32_t NPC_STAND_FRAMES = 200;  // a wanderer's pause between walks
inline constexpr float NPC_VIEW_RADIUS = 4.0f;

enum NpcBehaviour : int32_t {
  NPC_STANDING = 0,
  NPC_WANDERING = 1,
  NPC_INERT = 2,         // drawn only; so is any kind not listed here
  NPC_FIELD_ENEMY = 10,  // the field enemies' wanderer
};

// The field enemies build on map characters: their wanderer is behaviour
// kind 10, filled in by registerFieldEnemyHooks. By default kind 10 has no
// behaviour.
struct MapCharacterHooks {
  WalkerStateFn fieldEnemyWander;
};
extern MapCharacterHooks g_mapCharacterHooks;
MapCharacterHooks defaultMapCharacterHooks();

// The cell index of the point less the leader's; 0 when either lies off the
// grid or there is no leader.
int32_t cellOffsetFromLeader(float x, float z);
// 1 when the leader (slot 0) stands on one of the four cells next to the
// point's cell, by cell index: the last cell of a row and the first of the
// next count as neighbours.
int isLeaderAdjacent(float x, float z);

// A character in the first free slot of 10..29, with 0 sub-steps left; null
// when the slots are full.
WalkerWork* spawnMapCharacter(float x, float y, float z, float angle, int32_t modelId,
                              int32_t tag, int32_t kind);
// As above; 1, or 0 when the slots are full.
int spawnNpc(float x, float y, float z, float angle, int32_t modelId, int32_t tag, int32_t kind);
void setNpcBehaviour(WalkerWork* work, int32_t kind);
void updateMapCharacter(TaskSlot* slot);
void drawMapCharacter(TaskSlot* slot);
// The character and the leader turn toward each other.
void faceLeaderAndNpc(WalkerWork* work);
// On RETURN or Z: both turn, the event starts (or is refused) and the state
// becomes `next`.
void npcTalk(WalkerWork* work, WalkerStateFn next);

// Standing.
void npcStand(WalkerWork* work);
void npcWaitTalkEnd(WalkerWork* work);
// Wandering: stand, pick a direction, walk one cell, stand again.
void npcWander(WalkerWork* work);
void npcPickDirection(WalkerWork* work);
void npcTryWalk0(WalkerWork* work);
void npcTryWalk90(WalkerWork* work);
void npcTryWalk180(WalkerWork* work);
void npcTryWalk270(WalkerWork* work);
void npcMove0(WalkerWork* work);
void npcMove90(WalkerWork* work);
void npcMove180(WalkerWork* work);
void npcMove270(WalkerWork* work);
void npcStep(WalkerWork* work, int32_t heading);
// During a walk: occupies the cell ahead and frees the one left.
void npcReserveCell(WalkerWork* work);
void npcWanderWaitTalkEnd(WalkerWork* work);
void npcNoBehaviour(WalkerWork* work);
