// The script commands of the pulse tint and the sliding trap.
#pragma once

struct EventRunnerWork;

inline constexpr unsigned OP_START_PULSE_TINT = 30;
inline constexpr unsigned OP_STOP_PULSE_TINT = 31;
inline constexpr unsigned OP_SLIDING_TRAP = 43;

// 30: encounter interval. Sets the interval and the countdown, starts the tint.
void startPulseTint(EventRunnerWork* work);
// 31: no arguments. Ends the tint and restores the map's interval.
void stopPulseTint(EventRunnerWork* work);
// 43: cell column, cell row, direction. 1 when a trap was created; a cell
// outside the map, an off-axis direction or full slots create none.
int createSlidingTrapOp(EventRunnerWork* work);
// Hands back to the interpreter once no trap is left.
void waitTrapsGone(EventRunnerWork* work);
