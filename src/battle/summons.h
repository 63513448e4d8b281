// Summoned monsters: a boss puts up to four monsters drawn from the first
// twelve of the monster table around itself, on the four axes at the first
// free distance of 4.0, 2.0 and 6.0. Each rises out of the floor spinning
// and then stands idle facing 270; the summoner waits until every other
// unit is idle, holds for 50 frames, clears the range map and goes idle.
#pragma once

#include <cstdint>

struct BattleUnit;

inline constexpr int SUMMON_HEADING_COUNT = 4;
inline constexpr int SUMMON_DISTANCE_COUNT = 3;
inline constexpr int32_t SUMMON_POOL = 12;  // records 0..11: never a boss
inline constexpr float SUMMON_START_Y = -6.0f;
inline constexpr float SUMMON_RISE = 0.1f;
inline constexpr float SUMMON_SPIN = 45.0f;
inline constexpr int32_t SUMMON_COOLDOWN_FRAMES = 50;

// Summoner states.
void placeSummons(BattleUnit* summoner);
void waitSummonsSettled(BattleUnit* summoner);
void summonCooldown(BattleUnit* summoner);
// State of a summoned unit.
void summonRise(BattleUnit* unit);

// 1 when the point's cell lies on the arena's corner grid, is not barred
// and nobody stands on it.
uint32_t isSummonPointFree(float x, float z);
