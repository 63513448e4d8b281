// The roster screen (slot 131): the ten entries of the captured-monster
// roster with a back row, the portrait, level, HP and MP of the entry under
// the cursor, and the release of a captured monster for good. The monster
// menu opens it and comes back when it closes.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "state/party.h"

inline constexpr int32_t ROSTER_SCREEN_ROWS = ROSTER_MAX + 1;  // the back row, then the entries
inline constexpr int32_t ROSTER_BACK_ROW = -1;

struct RosterScreenWork;
using RosterScreenState = void (*)(RosterScreenWork*);

struct RosterScreenWork {
  uint32_t open;   // 1 while the screen runs
  int32_t cursor;  // 0..10
  int32_t answer;  // release question: 0 no, 1 yes
  int32_t rows[ROSTER_SCREEN_ROWS];  // -1 the back row, then entries 0..9
  RosterScreenState state;
};

// 1, or 0 when the slot is taken.
int openRosterScreen();
// The live screen, or null.
RosterScreenWork* rosterScreenWork();

void enterRosterScreen(RosterScreenWork* work);
void browseRoster(RosterScreenWork* work);
// The confirmed row: back closes, an entry in use asks to release it, a
// free entry is refused.
void selectRosterEntry(RosterScreenWork* work);
void confirmReleaseMonster(RosterScreenWork* work);

void updateRosterScreen(TaskSlot* slot);
void drawRosterScreen(TaskSlot* slot);
