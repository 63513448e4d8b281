// Random encounters: while the leader stands on a cell, a countdown of 0
// starts the encounter transition (slot 111), four quads that spiral in
// from beyond the screen's edges to its centre. When they meet, the
// transition hides every task and starts the battle. A script can play the
// same transition without a battle.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr float ENCOUNTER_CENTRE_X = 320.0f;
inline constexpr float ENCOUNTER_CENTRE_Y = 240.0f;
inline constexpr float ENCOUNTER_START_DISTANCE = 640.0f;
inline constexpr float ENCOUNTER_END_DISTANCE = 32.0f;
inline constexpr float ENCOUNTER_DISTANCE_STEP = 32.0f;
inline constexpr float ENCOUNTER_CORNER_RADIUS = 452.0f;
inline constexpr int ENCOUNTER_QUAD_COUNT = 4;

struct EncounterQuad {
  float x, y;          // centre on the screen
  float corners[8];    // four (x, y) corners in drawing order
  float angle;         // degrees: bearing from the screen centre and turn of the corners
  float distance;      // pixels from the screen centre
};

struct EncounterEffectWork;
using EncounterEffectState = void (*)(EncounterEffectWork*);

struct EncounterEffectWork {
  uint32_t alive;
  uint32_t noBattle;  // 1: only the picture; 0: start the battle at the end
  float centreX, centreY;
  EncounterQuad quads[ENCOUNTER_QUAD_COUNT];
  EncounterEffectState state;
};

// The leader's check while standing on (x, z): 1 when the countdown had run
// out and the transition started (every task's update is stopped first),
// else 0. No battle starts on an event cell, off the map, or while the
// field menu or an event is open; the countdown then stays at 0.
int tryRandomEncounter(float x, float z);
// 1, or 0 when slot 111 is taken.
int startEncounterEffect(uint32_t noBattle);
// 1 while slot 111 holds a live task.
int isEncounterEffectLive();
void updateEncounterEffect(TaskSlot* slot);
void drawEncounterEffect(TaskSlot* slot);
// Corners at angle + 135, + 55, - 25 and - 105; the angle advances by 40.
void placeEncounterQuadCorners(EncounterQuad* quad);
void spiralEncounterQuads(EncounterEffectWork* work);
void drawEncounterQuad(const EncounterQuad* quad);

// Fills in the walkers' encounter check.
void registerEncounterHooks();
