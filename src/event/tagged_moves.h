// Script commands that move, spin, turn and place every field walker that
// carries a tag (party walkers 1000..1003, map characters and field enemies
// their event number; several may share one).
#pragma once

#include <cstdint>

#include "event/event_runner.h"

// 1 for the axis headings 0, 90, 180 and 270; the commands move and turn
// nothing along any other direction.
inline int isAxisDirection(int32_t direction) {
  return direction == 0 || direction == 90 || direction == 180 || direction == 270;
}

// Walkers placed by one command at most; a larger count is cut to this.
inline constexpr uint32_t PLACE_OBJECTS_MAX = 8;

// One frame of a walk: 0.25 along an axis direction, facing it; the
// position is first rounded to whole units on every eighth frame left.
void moveTaggedObjects(uint32_t tag, int32_t direction, int32_t frames);
// One frame of a spinning walk: 0.5 along an axis direction, the facing
// turned by 90; rounded on every fourth frame left.
void spinTaggedObjects(uint32_t tag, int32_t direction, int32_t frames);
// Facing := an axis direction for the tagged walkers of slots 0..29.
void faceTaggedObjects(uint32_t tag, int32_t direction);
// The tagged walkers onto the centre of a cell of the map, turned to the
// angle; nothing when the cell lies outside the map.
void placeTaggedObject(uint32_t tag, uint32_t column, uint32_t row, int32_t angle);

void handleMoveObjectsOp(EventRunnerWork* work);   // 11
void handleFaceObjectsOp(EventRunnerWork* work);   // 12
void handleSpinObjectsOp(EventRunnerWork* work);   // 28
void handlePlaceObjectsOp(EventRunnerWork* work);  // 46

// Wait steps of 11 and 28.
void moveObjectsStep(EventRunnerWork* work);
void spinObjectsStep(EventRunnerWork* work);
