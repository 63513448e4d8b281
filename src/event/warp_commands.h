// The script commands that change or reload the map: 16 (move to a map),
// 29 (reload a map) and 36 (move to a map and place a field enemy). Each
// reads its numbers from the runner's block and starts the map change task;
// the change frees the runner with the rest of the field, ending the event.
#pragma once

struct EventRunnerWork;

inline constexpr unsigned OP_MOVE_TO_MAP = 16;
inline constexpr unsigned OP_RELOAD_MAP = 29;
inline constexpr unsigned OP_MOVE_TO_MAP_WITH_OBJECT = 36;

// Map, instant, party mode, cell x, drop, cell z, heading. The map (0 when
// out of range) becomes the current map at once and the effects stop.
void cmdMoveToMap(EventRunnerWork* work);
// Map (0 when out of range).
void cmdReloadMap(EventRunnerWork* work);
// The seven numbers of command 16, then the field enemy's cell x, height,
// cell z, heading, model, mode and tag. The current map changes only with
// the load; no sound is stopped.
void cmdMoveToMapWithObject(EventRunnerWork* work);
