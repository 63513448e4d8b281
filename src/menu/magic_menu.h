// The magic menu (slot 127): healing and curing spells cast outside battle
// by a member of the party or of the captured monsters. A caster from the
// member panel, a spell from the grid of all sixteen spells on two pages,
// then one target from a second panel or a yes/no question for a spell on
// every member. Effects and MP go to the menu's copies, written back when
// the menu closes.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "menu/camp_menu.h"
#include "state/spell_info.h"

// checkFieldCast results, tested in this order.
enum FieldCastResult : int32_t {
  FIELD_CAST_OK = 0,
  FIELD_CAST_NO_MAGIC_CLASS = 1,  // classes 1, 5 and 8 cast nothing here
  FIELD_CAST_NOT_FIELD_SPELL = 2,
  FIELD_CAST_LEVEL_LOW = 3,
  FIELD_CAST_MP_LOW = 4,
};

struct MagicMenuWork {
  uint32_t open;    // 1 while the menu runs
  uint32_t source;  // MENU_SOURCE_PARTY or MENU_SOURCE_ROSTER
  int32_t casterCursor, casterScroll;  // the caster is copy scroll + cursor
  int32_t targetCursor, targetScroll;  // the target is copy scroll + cursor
  int32_t memberCount;
  int32_t column;  // 0..2
  int32_t row;     // 0..3
  int32_t chosenSpell;
  int32_t page;  // 0 or 1
  int32_t pageCount;
  int32_t spellCells[SPELL_CELL_COUNT];  // spell id k in cell k, -1 past the last spell
  uint32_t choice;  // cursor of the group question
  int32_t messageTimer;
  CharacterRecord members[MENU_MEMBER_MAX];
  MenuStateFn<MagicMenuWork> state;
};

// Source 0 the party, any other the roster. 1 when it opened; 0 when the
// slot is taken or there are no members (sound 11).
int openMagicMenu(uint32_t source);
// The live menu, or null.
MagicMenuWork* magicMenuWork();

// A member panel's keys, first that holds: Escape to `escapeState`, the
// arrows through the list, Return or Z to `confirmState`; either state may
// be null. Each with sound 0.
void handleMemberListKeys(MagicMenuWork* work, int32_t* scroll, int32_t* cursor,
                          MenuStateFn<MagicMenuWork> escapeState,
                          MenuStateFn<MagicMenuWork> confirmState);
// Whether the caster copy can cast the chosen spell here.
int32_t checkFieldCast(const MagicMenuWork* work);
// The spell's effect on the copies, sound 10, then the caster pays its MP
// (never below 0).
void castFieldSpell(MagicMenuWork* work);
void applyFieldSpellEffect(MagicMenuWork* work);

void enterMagicMenu(MagicMenuWork* work);
void pickCaster(MagicMenuWork* work);
void closeMagicMenu(MagicMenuWork* work);
void waitParalysedMessage(MagicMenuWork* work);
void enterSpellGrid(MagicMenuWork* work);
void moveSpellGridCursor(MagicMenuWork* work);
// The confirm step of the grid.
void chooseSpell(MagicMenuWork* work);
void pickSpellTarget(MagicMenuWork* work);
void castOnChosenTarget(MagicMenuWork* work);
void waitSpellMessage(MagicMenuWork* work);
void confirmGroupSpell(MagicMenuWork* work);
void castOnAllTargets(MagicMenuWork* work);
void waitNoMpMessage(MagicMenuWork* work);

void updateMagicMenu(TaskSlot* slot);
void drawMagicMenu(TaskSlot* slot);
