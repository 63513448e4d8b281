// The script command that opens a treasure chest, and its wait step.
#pragma once

struct EventRunnerWork;

inline constexpr unsigned OP_OPEN_CHEST = 17;

// 17: mode, gold amount (mode 0) or item id (any other mode), cell column,
// cell row, model tag, flag. Starts the chest task; while one lives, reads
// nothing (the runner then waits for the running chest).
void openChest(EventRunnerWork* work);
// Hands back to the interpreter once the chest task is gone.
void waitChestDone(EventRunnerWork* work);
