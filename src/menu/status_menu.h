// The status screen (slot 126): the records of the party or of the captured
// monsters, one member in detail at a time: the paged member panel, the
// portrait and a details panel (level, class, weapon, armour, status,
// experience to the next level), and a panel of nine stats. It reads its
// copies only and writes nothing back.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "menu/camp_menu.h"

struct StatusMenuWork {
  uint32_t open;    // 1 while the screen runs
  uint32_t source;  // MENU_SOURCE_PARTY or MENU_SOURCE_ROSTER
  int32_t memberCount;
  int32_t cursor;  // row 0..3 of the panel
  int32_t scroll;  // first member shown
  CharacterRecord members[MENU_MEMBER_MAX];
  MenuStateFn<StatusMenuWork> state;
};

// Source 0 the party, any other the roster. 1 when it opened; 0 when the
// slot is taken or there are no members (sound 11).
int openStatusMenu(uint32_t source);
// The live screen, or null.
StatusMenuWork* statusMenuWork();

void enterStatusMenu(StatusMenuWork* work);
// Escape, Return or Z close it; the arrows move through the list.
void browseStatusList(StatusMenuWork* work);

// The nine values of the stats panel in panel order (left column rows
// 0..4, then right column rows 0..3): attack and defence with the power of
// the weapon and the armour worn (none for ITEM_NONE), every stat a whole
// number.
inline constexpr int STAT_VALUE_COUNT = 9;
void memberStatValues(const CharacterRecord& member, int32_t values[STAT_VALUE_COUNT]);
// Experience still needed for the next level.
int32_t experienceToNextLevel(const CharacterRecord& member);

void updateStatusMenu(TaskSlot* slot);
void drawStatusMenu(TaskSlot* slot);
void drawMemberDetails(const StatusMenuWork* work);
// The stats panel at (x, y) for records[index].
void drawMemberStats(float x, float y, int32_t index, const CharacterRecord* records);
