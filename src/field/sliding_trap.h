// The sliding trap: a ball above a cell that waits, then shoots along an
// axis a whole cell a frame. The first party walker it comes near loses HP
// (never below 1) and the ball swells for a while before it vanishes; a
// ball that meets no one vanishes once it has left the map. Tasks in the
// first free slots of 40 to 89; a script waits until none is left.
#pragma once

#include <cstdint>

struct TaskSlot;
struct WalkerWork;

inline constexpr float TRAP_HEIGHT = 2.0f;
inline constexpr float TRAP_SPEED = 2.0f;
inline constexpr float TRAP_HIT_RANGE = 2.0f;
inline constexpr int32_t TRAP_WAIT_FRAMES = 20;
inline constexpr int32_t TRAP_END_FRAMES = 50;
inline constexpr int32_t TRAP_DAMAGE = 10;

struct TrapWork;
using TrapState = void (*)(TrapWork*);

struct TrapWork {
  uint32_t alive;
  float x, y, z;
  int32_t direction;  // 0, 90, 180 or 270
  int32_t timer;
  int32_t shape;  // 0 the small sphere until the hit, then 1 the large one
  TrapState state;
};

// A trap on the centre of the cell at column, row, heading along the
// direction. Null, with nothing created, when the cell lies outside the
// map, the direction is not one of the four axis headings, or slots 40 to
// 89 are full.
TrapWork* createSlidingTrap(uint32_t column, uint32_t row, int32_t direction);
// 1 while a trap task lives.
int isSlidingTrapLive();
void updateSlidingTrap(TaskSlot* slot);
void drawSlidingTrap(TaskSlot* slot);
// The first live party walker (slots 0 to 3) within reach on the ground.
WalkerWork* findWalkerHitByTrap(const TrapWork* work);
void trapWaitState(TrapWork* work);
void trapSlideState(TrapWork* work);
void trapEndState(TrapWork* work);
