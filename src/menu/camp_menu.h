// What the field menu and the camp menus behind it share: the menu task in
// a fixed slot with its open flag and state, the member copies taken from
// the party or the roster with their write-back, the list cursor over four
// visible rows, the member panels and status icons, the yes/no windows and
// the result messages. Only one of these menus exists at a time; while one
// is open the rest of the game is paused by the task flags.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "state/records.h"

// Whose records a member menu works on.
inline constexpr uint32_t MENU_SOURCE_PARTY = 0;
inline constexpr uint32_t MENU_SOURCE_ROSTER = 1;
inline constexpr int32_t MENU_MEMBER_MAX = 10;
inline constexpr int32_t MENU_VISIBLE_ROWS = 4;
inline constexpr int32_t MENU_MESSAGE_FRAMES = 50;

// The state of a menu task: handles this frame's input.
template <class Work>
using MenuStateFn = void (*)(Work*);

// Takes a menu's fixed slot whole and starts it with the group and the
// callbacks; null when the slot is taken.
TaskSlot* openMenuTask(int slot, uint32_t group, TaskFn update, TaskFn draw);

// One update of a menu task whose work begins with `open` and holds
// `state`: runs the state; once the open flag is 0 the slot is freed and
// then the menu's closing work (may be null) runs.
template <class Work>
void updateMenuTask(TaskSlot* slot, void (*closing)(Work*)) {
  Work* w = taskWork<Work>(slot);
  if (w->state) w->state(w);
  if (w->open != 0) return;
  slot->inUse = 0;
  if (closing) closing(w);
}

// The copies of a member menu: the party's records in order, or the
// records of the roster's in-use entries in entry order (never more than
// MENU_MEMBER_MAX). 1, or 0 when there are none. The roster loader
// recounts g_rosterCount first.
int loadPartyMembers(CharacterRecord* copies, int32_t* count);
int loadRosterMembers(CharacterRecord* copies, int32_t* count);
// Opening a member menu after its slot was taken: zeroes the ten copies,
// stores the source (1 for any nonzero argument) and loads by it. With no
// members it requests the refusal sound, frees the slot and gives 0.
int loadMenuMembers(TaskSlot* slot, uint32_t sourceArg, uint32_t* source, CharacterRecord* copies,
                    int32_t* count);

// Opens a member menu whose work holds `open`, `source`, `members` and
// `memberCount`: takes the slot, zeroes the work, sets the open flag, lets
// `init` set the menu's own fields and loads the copies. 1 when it opened;
// 0 when the slot is taken or there are no members (sound 11).
template <class Work, class Init>
int openMemberMenu(int slot, uint32_t group, TaskFn update, TaskFn draw, uint32_t source,
                   Init init) {
  TaskSlot* s = openMenuTask(slot, group, update, draw);
  if (!s) return 0;
  Work* w = taskWork<Work>(s);
  *w = Work{};
  w->open = 1;
  init(w);
  return loadMenuMembers(s, source, &w->source, w->members, &w->memberCount);
}

// The work of the live menu of that slot and group, or null.
template <class Work>
Work* liveMenuWork(int slot, uint32_t group) {
  TaskSlot* s = &g_taskPool[slot];
  return s->inUse && s->group == group ? taskWork<Work>(s) : nullptr;
}

// The copies back into the party (source 0) or the roster (any other).
void writeBackMembers(const CharacterRecord* records, uint32_t source);
void writeBackParty(const CharacterRecord* records);
// Entry by entry over the in-use ones, never reading past copy
// g_rosterCount - 1.
void writeBackRoster(const CharacterRecord* records);

// The list cursor: `cursor` among `rows` shown rows, `scroll` the first
// record shown. Neither wraps; a count of 0 changes nothing.
void moveListCursorDown(int32_t* scroll, int32_t* cursor, int32_t rows, int32_t count);
void moveListCursorUp(int32_t* scroll, int32_t* cursor, int32_t rows, int32_t count);

// The background at (x, y), a position counter, the column labels and up
// to four members from records[scroll]; the contents stand at fixed x.
void drawMemberPanel(float x, float y, const CharacterRecord* records, int32_t count,
                     int32_t scroll, int32_t cursor);
// The same panel with the first `count` records (at most four) and no
// counter.
void drawMemberList(float x, float y, const CharacterRecord* records, int32_t count);
// The normal image for status 0, else the ailment icons.
void drawMemberStatusIcons(float x, float y, uint32_t status);
// Poison, then paralysis 8 pixels after the poison icon's right edge.
void drawAilmentIcons(float x, float y, uint32_t status);
// The cursor arrow at (x, y + step * index).
void drawMenuCursor(float x, float y, float step, int32_t index);

// A camp menu's yes/no question: a window at (234, 120) (or where given)
// with the two answer rows and the choice as cursor.
void drawMenuQuestion(const float* frame, const float* title, uint32_t choice);
void drawMenuQuestionAt(float x, float y, const float* frame, const float* title, uint32_t choice);
// A timed result message, once a frame: the timer drops by 1 and a Return
// or Z press ends it; 1 when it is over (below 1).
int tickMenuMessage(int32_t* timer);
// A message that waits for Return or Z: 1 in the frame one goes down.
int menuMessageKeyPressed();
// A message image, opaque and centred across the screen at y.
void drawMenuMessage(const float* image, float y);

// The camp backdrop tiled over the whole screen, under the item, magic,
// status and party-order menus.
void drawCampBackdrop();
// A record's picture (name, portrait, description) at (x, y) in the tint;
// an empty rectangle (items 6..9 have none) draws nothing.
void drawRecordRect(float x, float y, const TexelRect& rect, uint32_t tint = 0xFFFFFFFF);
// The record of an item id, or null for ITEM_NONE and any id outside the
// item table: a weapon, armour or inventory id read from a save or set by a
// test never indexes the table unchecked.
const ItemRecord* itemRecordOf(uint32_t itemId);
// A value brought into 0..count - 1 by wrapping around (count above 0).
int32_t wrapAround(int32_t value, int32_t count);
// A stat shown as a whole number: the fraction dropped (toward zero), held
// to the 32-bit range; NaN shows 0.
int32_t wholeStat(float value);
