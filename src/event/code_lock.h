// The code lock (script command 42): a small window asking for a four-digit
// number. The arrows choose and change a digit; a confirm key compares the
// number with the script's and continues the script at the first label when
// it is right, at the second when it is wrong. Escape gives up and also
// takes the second label. The event runner waits until the lock's slot is
// free.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "event/event_runner.h"

inline constexpr int CODE_LOCK_DIGITS = 4;
inline constexpr int32_t CODE_LOCK_FIRST_CURSOR = CODE_LOCK_DIGITS - 1;

struct CodeLockWork;
using CodeLockState = void (*)(CodeLockWork*);

struct CodeLockWork {
  uint32_t alive;
  uint32_t entered;                     // the number entered, set on confirming
  int32_t cursor;                       // 0 (left) .. 3 (right)
  int8_t digits[CODE_LOCK_DIGITS + 1];  // 0..9 each, then a 0 byte
  EventRunnerWork* runner;              // whose script goes on
  CodeLockState state;
  uint32_t expected;
  char labels[2][EVENT_LABEL_SIZE];  // right; wrong or given up
};

// Screen layout: the digit field's top left and the pictures drawn.
inline constexpr float CODE_LOCK_X = 282, CODE_LOCK_Y = 150;
inline constexpr float CODE_LOCK_WINDOW_RECT[4] = {553, 566, 843, 737};
inline constexpr float CODE_LOCK_CAPTION_RECT[4] = {1193, 745, 1315, 765};
inline constexpr float CODE_LOCK_HELP_RECT[4] = {1031, 767, 1314, 787};
inline constexpr float CODE_LOCK_FIELD_RECT[4] = {1012, 1511, 1088, 1535};
inline constexpr float CODE_LOCK_CURSOR_RECT[4] = {1067, 1537, 1088, 1548};
inline constexpr uint32_t CODE_LOCK_WINDOW_TINT = 0x64FFFFFF;

// 42: opens the lock; the dispatcher then installs waitCodeLockClosed.
void handleCodeLockOp(EventRunnerWork* runner);
// Creates the lock in slot 95 and reads the expected number and the two
// labels; 0 (nothing read) when the slot is taken or the runner has no text.
int openCodeLock(EventRunnerWork* runner);
// Wait step: back to interpretStep once slot 95 is free.
void waitCodeLockClosed(EventRunnerWork* runner);

void updateCodeLock(TaskSlot* slot);
void drawCodeLock(TaskSlot* slot);
void enterCodeLockInput(CodeLockWork* work);
void handleCodeLockInput(CodeLockWork* work);
// Compares the entered number with the expected one and jumps.
void checkCodeLockAnswer(CodeLockWork* work);
// Each value 0..9 becomes '0'..'9', any other value 0.
void convertDigitsToAscii(int8_t* digits, int count);
void drawCodeLockPanel(const CodeLockWork* work, float x, float y);
