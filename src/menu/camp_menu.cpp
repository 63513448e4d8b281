/*
 * Gives the camp menus their shared handling of member records, list cursors, panels and messages.
 * A member menu loads copies from the party or the roster, works on those, and writes them back by
 * the same source. Both directions walk the entries in the same order, with no link kept from a
 * copy to its origin, so the party or roster must keep its members and order in between. Scroll,
 * cursor and timers live in the caller's work and are passed in by pointer or value.
 */
#include "menu/camp_menu.h"

#include <algorithm>
#include <cstring>

#include "core/keyboard.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;

constexpr float PANEL_BACKGROUND[4] = {0, 1352, 640, 1472};
constexpr float COUNTER_BACKING[4] = {819, 891, 861, 908};
constexpr float COUNTER_SLASH[4] = {872, 227, 884, 247};
constexpr float COLUMN_LABELS[3][4] = {
    {356, 1477, 376, 1494}, {378, 1477, 398, 1494}, {400, 1477, 421, 1494}};
constexpr float VALUE_SLASH[4] = {873, 227, 884, 247};
constexpr float STATUS_NORMAL[4] = {1040, 398, 1080, 418};
constexpr float CAMP_BACKDROP_TILE[4] = {2, 741, 34, 773};
constexpr float ANSWER_RECTS[2][4] = {{241, 620, 299, 639}, {301, 620, 340, 638}};
constexpr uint32_t ANSWER_IDS[2] = {0, 1};

// Panel layout: the counter, the three value columns and the rows.
constexpr float COUNTER_X = 20, COUNTER_SLASH_X = 35, COUNTER_SLASH_DY = -2, COUNTER_COUNT_X = 45;
constexpr float NAME_X = 20, HP_X = 172, MP_X = 292, LEVEL_X = 412, STATUS_X = 472;
// Offsets from a column's x: for HP the value stands at 172, the slash at 212 and the maximum at
// 228.
constexpr float SLASH_DX = 40, MAX_DX = 56;
// Rows start 20 below the panel's top and follow every 25, so four rows stand at y + 20, 45, 70
// and 95.
constexpr float FIRST_ROW_DY = 20, ROW_SPACING = 25, SLASH_DY = 1, STATUS_DY = -2;
constexpr float QUESTION_X = 234, QUESTION_Y = 120;

void drawColumnLabels(float y) {
  const float xs[3] = {HP_X, MP_X, LEVEL_X};
  for (int i = 0; i < 3; ++i) drawUiImage(xs[i], y, COLUMN_LABELS[i]);
}

void drawMemberRow(const CharacterRecord& r, float ry) {
  const TexelRect& n = r.nameLabelRect;
  drawUiRectAt(NAME_X, ry, n.left, n.top, n.right, n.bottom);
  drawNumber(HP_X, ry, r.hp);
  drawUiImage(HP_X + SLASH_DX, ry + SLASH_DY, VALUE_SLASH);
  drawNumber(HP_X + MAX_DX, ry, r.hpMax);
  drawNumber(MP_X, ry, r.mp);
  drawUiImage(MP_X + SLASH_DX, ry + SLASH_DY, VALUE_SLASH);
  drawNumber(MP_X + MAX_DX, ry, r.mpMax);
  drawNumber(LEVEL_X, ry, r.level);
  drawMemberStatusIcons(STATUS_X, ry + STATUS_DY, r.status);
}

// Rows scroll .. scroll + 3 that hold a record of the list.
void drawMemberRows(float y, const CharacterRecord* records, int32_t count, int32_t scroll) {
  // A negative scroll would index in front of the records.
  if (scroll < 0) return;
  const int32_t shown = std::min(count, MENU_VISIBLE_ROWS);
  // Stops at the window or at the list's end, whichever comes first: with 6 records and scroll 3
  // it draws records 3, 4 and 5.
  for (int32_t i = 0; i < shown && scroll + i < count; ++i)
    drawMemberRow(records[scroll + i], y + FIRST_ROW_DY + ROW_SPACING * static_cast<float>(i));
}

}  // namespace

// Leaves the task's work unset; the caller must fill it before the first update, as openMemberMenu
// does.
TaskSlot* openMenuTask(int slot, uint32_t group, TaskFn update, TaskFn draw) {
  TaskSlot* s = takeTaskSlot(slot);
  if (s) startTask(s, group, update, draw);
  return s;
}

// The count is clamped before it bounds the copying, so a negative g_partyCount reads as an empty
// party.
int loadPartyMembers(CharacterRecord* copies, int32_t* count) {
  *count = std::clamp(g_partyCount, 0, PARTY_MAX);
  if (*count == 0) return 0;
  for (int32_t i = 0; i < *count; ++i) copyCharacterRecord(copies[i], g_partyTable[i]);
  return 1;
}

// Copies are packed without gaps: in-use entries 0, 3 and 7 become copies 0, 1 and 2.
int loadRosterMembers(CharacterRecord* copies, int32_t* count) {
  g_rosterCount = countRosterMonsters();
  *count = g_rosterCount;
  if (*count == 0) return 0;
  int32_t j = 0;
  for (const RosterEntry& e : g_monsterRoster) {
    if (!e.inUse) continue;
    copyCharacterRecord(copies[j], e.record);
    // Holds at index 9, so an eleventh record would overwrite the last copy instead of running
    // past the array.
    j = std::min(j + 1, MENU_MEMBER_MAX - 1);
  }
  return 1;
}

int loadMenuMembers(TaskSlot* slot, uint32_t sourceArg, uint32_t* source, CharacterRecord* copies,
                    int32_t* count) {
  // Clears all ten records whatever the source, so the caller's array must have room for
  // MENU_MEMBER_MAX even for a party.
  std::memset(copies, 0, sizeof(CharacterRecord) * MENU_MEMBER_MAX);
  *source = sourceArg != 0 ? MENU_SOURCE_ROSTER : MENU_SOURCE_PARTY;
  const int loaded = *source == MENU_SOURCE_PARTY ? loadPartyMembers(copies, count)
                                                  : loadRosterMembers(copies, count);
  if (loaded) return 1;
  requestSound(SOUND_FAIL, 0);
  // The caller has already started the task; clearing the flag gives the slot back, so a menu
  // without members does not stay open.
  slot->inUse = 0;
  return 0;
}

void writeBackMembers(const CharacterRecord* records, uint32_t source) {
  if (source == MENU_SOURCE_PARTY)
    writeBackParty(records);
  else
    writeBackRoster(records);
}

// Reads g_partyCount afresh: had the party grown since the load, zeroed copies would be written
// over the new members.
void writeBackParty(const CharacterRecord* records) {
  const int32_t count = std::clamp(g_partyCount, 0, PARTY_MAX);
  for (int32_t i = 0; i < count; ++i) copyCharacterRecord(g_partyTable[i], records[i]);
}

// Repeats the walk of loadRosterMembers, so copy j returns to its entry as long as no inUse flag
// changed. It relies on the g_rosterCount that the loader stored.
void writeBackRoster(const CharacterRecord* records) {
  const int32_t last = std::min(g_rosterCount, MENU_MEMBER_MAX) - 1;
  if (last < 0) return;
  int32_t j = 0;
  for (RosterEntry& e : g_monsterRoster) {
    if (!e.inUse) continue;
    copyCharacterRecord(e.record, records[j]);
    j = std::min(j + 1, last);
  }
}

void moveListCursorDown(int32_t* scroll, int32_t* cursor, int32_t rows, int32_t count) {
  if (count == 0) return;
  // A list shorter than the window never scrolls. Without this branch 2 records in 4 rows would
  // let the cursor reach empty rows and then set scroll to 2 - 4 = -2.
  if (count < rows) {
    *cursor = std::min(*cursor + 1, count - 1);
    return;
  }
  *cursor += 1;
  // At the bottom row the list moves instead of the cursor. With 6 records in 4 rows scroll stops
  // at 2, where cursor 3 is on record 5, the last.
  if (*cursor > rows - 1) {
    *cursor = rows - 1;
    *scroll = std::min(*scroll + 1, count - rows);
  }
}

void moveListCursorUp(int32_t* scroll, int32_t* cursor, int32_t rows, int32_t count) {
  if (count == 0) return;
  if (count < rows) {
    *cursor = std::max(*cursor - 1, 0);
    return;
  }
  *cursor -= 1;
  // The mirror of moving down: the cursor climbs to the top row first, and only then does scroll
  // drop, as far as 0.
  if (*cursor < 0) {
    *cursor = 0;
    *scroll = std::max(*scroll - 1, 0);
  }
}

void drawMemberPanel(float x, float y, const CharacterRecord* records, int32_t count,
                     int32_t scroll, int32_t cursor) {
  drawUiImage(x, y, PANEL_BACKGROUND);
  drawUiImage(COUNTER_X, y, COUNTER_BACKING);
  drawUiImage(COUNTER_SLASH_X, y + COUNTER_SLASH_DY, COUNTER_SLASH);
  // Scroll and cursor count from 0, the display from 1: scroll 2 with cursor 3 shows 6.
  drawNumber(COUNTER_X, y, scroll + cursor + 1);
  drawNumber(COUNTER_COUNT_X, y, count);
  drawColumnLabels(y);
  drawMemberRows(y, records, count, scroll);
}

void drawMemberList(float x, float y, const CharacterRecord* records, int32_t count) {
  drawUiImage(x, y, PANEL_BACKGROUND);
  drawColumnLabels(y);
  drawMemberRows(y, records, count, 0);
}

void drawMemberStatusIcons(float x, float y, uint32_t status) {
  if (status == 0)
    drawUiImage(x, y, STATUS_NORMAL);
  else
    drawAilmentIcons(x, y, status);
}

void drawAilmentIcons(float x, float y, uint32_t status) {
  // Only these two bits are passed on; any other status bit has no icon here.
  drawAilmentIconRow(x, y, (status & STATUS_POISON) != 0, (status & STATUS_PARALYSIS) != 0);
}

void drawMenuCursor(float x, float y, float step, int32_t index) {
  drawUiImage(x, y + step * static_cast<float>(index), MENU_CURSOR_RECT);
}

void drawMenuQuestion(const float* frame, const float* title, uint32_t choice) {
  drawMenuQuestionAt(QUESTION_X, QUESTION_Y, frame, title, choice);
}

void drawMenuQuestionAt(float x, float y, const float* frame, const float* title, uint32_t choice) {
  drawMenuWindow(x, y, choice, 2, WHITE, frame, title, ANSWER_RECTS, 2, ANSWER_IDS);
}

int tickMenuMessage(int32_t* timer) {
  *timer -= 1;
  // Comes after the countdown and before the test, so a press ends the message in the same call.
  // Untouched, a timer of 50 is over on the 50th call.
  if (confirmKeyPressed()) *timer = 0;
  return *timer < 1 ? 1 : 0;
}

int menuMessageKeyPressed() { return confirmKeyPressed(); }

void drawMenuMessage(const float* image, float y) {
  drawImageCentredX(image, y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}

void drawCampBackdrop() {
  // Covers the whole screen, so it has to be drawn before the menu's panels.
  fillScreenWithTile(CAMP_BACKDROP_TILE[0], CAMP_BACKDROP_TILE[1], CAMP_BACKDROP_TILE[2],
                     CAMP_BACKDROP_TILE[3]);
}

void drawRecordRect(float x, float y, const TexelRect& rect, uint32_t tint) {
  if (rect.right == rect.left || rect.bottom == rect.top) return;
  const float r[4] = {rect.left, rect.top, rect.right, rect.bottom};
  drawImage(x, y, r, UI_SHEET_SIZE, UI_SHEET_SIZE, tint, g_uiAtlas);
}

const ItemRecord* itemRecordOf(uint32_t itemId) {
  return itemId < ITEM_COUNT ? &g_itemTable[itemId] : nullptr;
}

int32_t wholeStat(float value) {
  // NaN is the one value unequal to itself. It must be caught first, because clamp would let it
  // through and converting it to an integer is undefined.
  if (!(value == value)) return 0;  // NaN
  constexpr float LIMIT = 2147483520.0f;  // the largest float below 2^31
  return static_cast<int32_t>(std::clamp(value, -LIMIT, LIMIT));
}

// In C++ the remainder keeps the sign of value, hence the added count: for -1 of 4 it is -1, then
// 3; for 4 of 4 it is 0, then 4, and the second remainder gives 0.
int32_t wrapAround(int32_t value, int32_t count) { return ((value % count) + count) % count; }
