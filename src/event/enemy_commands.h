// Field enemies from the event scripts: 34 wakes or stops every enemy of an
// event, 38 puts a dormant enemy on a cell and 39 starts its countdown.
#pragma once

#include <cstdint>

#include "event/event_runner.h"

inline constexpr uint32_t OP_SET_ENEMY_STATE = 34;
inline constexpr uint32_t OP_SPAWN_DORMANT_ENEMY = 38;
inline constexpr uint32_t OP_START_ENEMY_COUNTDOWN = 39;

// 34: event number, mode (1 wakes, any other stops).
void cmdSetEnemyState(EventRunnerWork* work);
// 38: model id, tag, column, row, angle; a dormant enemy on that cell's
// centre, or nothing when the cell lies off the map. With slots 10..29 full
// nothing is read (the next command search passes over the numbers).
void scriptSpawnTimedNpc(EventRunnerWork* work);
// 39: tag; the first enemy with it begins its countdown.
void scriptStartNpcCountdown(EventRunnerWork* work);
