// The party walkers (slots 0..3): the leader moves cell by cell under the
// held arrow keys and each follower steps into the cell of the walker ahead
// once that walker has moved on. The leader alone reserves cells, writes the
// trail, counts steps toward the next random encounter and opens the field
// menu.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "field/grid.h"

inline constexpr int WALKER_COUNT = 4;
inline constexpr int32_t WALKER_TAG_FIRST = 1000;
inline constexpr float WALKER_GROUND_Y = 0.15f;
inline constexpr float DROP_IN_HEIGHT = 60.0f;

// How spawned walkers begin.
enum WalkerSpawnMode : int32_t {
  SPAWN_WALK = 0,     // leader walks, followers wait
  SPAWN_IDLE = 1,     // any other value as well
  SPAWN_DROP_IN = 2,  // falling and spinning from 60 + 2 * index
};

// What the walkers call in parts of the field and menus built on top of
// them; each part fills in its own entry at start. The defaults do nothing
// and answer 0.
struct WalkerHooks {
  // 1 when a random encounter started (the leader then does nothing more).
  int (*tryRandomEncounter)(float x, float z);
  // 1 when the field menu opened on this frame's Shift.
  int (*openFieldMenuOnKey)();
  // 1 when the inventory holds the boat.
  int (*hasBoatItem)();
  void (*boardBoat)(float x, float y, float z, float heading);
};
extern WalkerHooks g_walkerHooks;
WalkerHooks defaultWalkerHooks();

// The four walkers at one point in slots 0..3, each following the one
// before; 0 at the first walker without a free slot (earlier ones stay).
int spawnParty(float x, float y, float z, float heading, int32_t mode);
WalkerWork* spawnPartyWalker(float x, float y, float z, float heading, int32_t index, int32_t mode,
                             int32_t tag, WalkerWork* ahead);
void updateWalker(TaskSlot* slot);
void drawWalker(TaskSlot* slot);
// 1 when a live walker in a lower slot stands on this one's spot.
int isCoveredByEarlierWalker(const WalkerWork* work);
// The walker in slot 0 while it lives, else null.
WalkerWork* leaderWalker();
// The walker in slot 0..3 while it lives, else null.
WalkerWork* partyWalkerInSlot(int slot);
// 1 with the leader's position while slot 0 lives, else 0 with (0, 0).
int getLeaderPosition(float* x, float* z);
void countDownEncounter();
void writeLeaderTrail(WalkerWork* work);
void faceMotion(WalkerWork* work);
// During a leader step: occupies the cell ahead and frees the one left.
void reserveNextCell(WalkerWork* work);
// The trail code of a heading: 0 -> 1, 90 -> 2, 180 -> 3, 270 -> 4, else 0.
uint8_t trailCodeOf(int32_t heading);

// Walker states.
void leaderWalkState(WalkerWork* work);
void leaderStepRight(WalkerWork* work);
void leaderStepLeft(WalkerWork* work);
void leaderStepDown(WalkerWork* work);
void leaderStepUp(WalkerWork* work);
void followerWaitState(WalkerWork* work);
void followerStepRight(WalkerWork* work);
void followerStepLeft(WalkerWork* work);
void followerStepDown(WalkerWork* work);
void followerStepUp(WalkerWork* work);
void dropInLeaderState(WalkerWork* work);
void dropInFollowerState(WalkerWork* work);
void waitForFollowersLanded(WalkerWork* work);
void idleWalkerState(WalkerWork* work);

// The leader's attempt to walk toward a heading from standing: a step, a
// side-step along a wall, or a turn toward water.
void leaderWalkRight(WalkerWork* work);
void leaderWalkLeft(WalkerWork* work);
void leaderWalkDown(WalkerWork* work);
void leaderWalkUp(WalkerWork* work);
void continueLeaderStep(WalkerWork* work, int32_t heading);
void continueFollowerStep(WalkerWork* work, int32_t heading);
