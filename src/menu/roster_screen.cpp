/*
 * Lists the monster roster under a back row and can wipe an entry after a yes/no question. The
 * work block holds a state pointer: browseRoster moves the cursor, selectRosterEntry decides what
 * a confirmed row means, and confirmReleaseMonster handles the question. Both input states take
 * their key from readRosterKey, and both the logic and the drawing turn rows into entries through
 * entryOfRow. Drawing reads the same work block and compares the state pointer to know whether the
 * question is up. Leaving clears open and opens the monster menu.
 */
#include "menu/roster_screen.h"

#include <cstring>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "menu/camp_menu.h"
#include "menu/command_menu.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "sound/sound.h"

namespace {

// Sheet rectangles run left, top, right, bottom: PORTRAIT_FRAME spans 804 to 1034 by 1216 to 1456,
// the 230 by 240 used below for centring.
constexpr float LIST_PANEL[4] = {642, 1707, 932, 2047};
constexpr float BACK_IMAGE[4] = {1391, 412, 1450, 431};
constexpr float EMPTY_ENTRY[4] = {514, 543, 663, 563};
constexpr float COUNT_SLASH[4] = {873, 227, 884, 247};
constexpr float HEADING[4] = {1535, 507, 1825, 533};
constexpr float PORTRAIT_FRAME[4] = {804, 1216, 1034, 1456};
constexpr float INFO_PANEL[4] = {804, 1114, 1034, 1214};
constexpr float LEVEL_LABEL[4] = {156, 1187, 177, 1204};
constexpr float HP_LABEL[4] = {112, 1187, 132, 1204};
constexpr float MP_LABEL[4] = {134, 1187, 154, 1204};
constexpr float RELEASE_FRAME[4] = {353, 1026, 578, 1115};
constexpr float RELEASE_TITLE[4] = {1012, 610, 1185, 630};

constexpr float LIST_X = 0, LIST_Y = 120, ROW_DY = 4, ROW_SPACING = 26, ROW_IMAGE_DX = 20,
                CURSOR_DX = 2, CURSOR_DY = 1;
constexpr float COUNT_X = 20, COUNT_Y = 430, SLASH_DX = 35, SLASH_Y = 429, MAX_DX = 50,
                HEADING_DY = -27;
constexpr float DETAILS_X = 409, PORTRAIT_W = 230, PORTRAIT_H = 240, INFO_DY = 241,
                NAME_DX = 20, NAME_DY = 249, LINE_Y[3] = {273, 297, 321}, LABEL_DX = 20,
                NUMBER_DX = 70, VALUE_SLASH_DX = 120, MAXIMUM_DX = 150;
constexpr float RELEASE_X = 291, RELEASE_Y = 120;

// The roster entry of a row, or null for the back row (or a bad row).
RosterEntry* entryOfRow(const RosterScreenWork* w, int32_t cursor) {
  // The row is checked before rows is indexed; the back row then holds -1, fails the second test
  // and gives null as well.
  if (cursor < 0 || cursor >= ROSTER_SCREEN_ROWS) return nullptr;
  const int32_t e = w->rows[cursor];
  return e >= 0 && e < ROSTER_MAX ? &g_monsterRoster[e] : nullptr;
}

void leaveRosterScreen(RosterScreenWork* w) {
  // Escape and the back row both leave through here, so the monster menu opens whichever was used.
  w->open = 0;
  openMonsterMenu();
}

enum RosterKey { ROSTER_KEY_NONE, ROSTER_KEY_ESCAPE, ROSTER_KEY_NEXT, ROSTER_KEY_PREVIOUS, ROSTER_KEY_CONFIRM };

// One key a frame, in this order: Escape, Down or Right, Up or Left,
// Return or Z; each with sound 0.
RosterKey readRosterKey() {
  RosterKey key = ROSTER_KEY_NONE;
  if (keyPressed(KEY_ESCAPE)) key = ROSTER_KEY_ESCAPE;
  else if (keyPressed(KEY_DOWN) || keyPressed(KEY_RIGHT)) key = ROSTER_KEY_NEXT;
  else if (keyPressed(KEY_UP) || keyPressed(KEY_LEFT)) key = ROSTER_KEY_PREVIOUS;
  else if (confirmKeyPressed()) key = ROSTER_KEY_CONFIRM;
  if (key != ROSTER_KEY_NONE) requestSound(SOUND_PUYO, 0);
  return key;
}

void drawRosterEntryDetails(const CharacterRecord& r, float x, float y) {
  drawUiImage(x, y, PORTRAIT_FRAME);
  const TexelRect& p = r.portraitRect;
  // Centres the portrait in its frame: one 200 wide starts (230 - 200) / 2 = 15 to the right. Odd
  // differences leave a half, so the offset is rounded to a whole pixel.
  drawRecordRect(x + roundHalfAway((PORTRAIT_W - (p.right - p.left)) / 2.0f),
                 y + roundHalfAway((PORTRAIT_H - (p.bottom - p.top)) / 2.0f), p);
  drawUiImage(x, y + INFO_DY, INFO_PANEL);
  drawRecordRect(x + NAME_DX, y + NAME_DY, r.nameLabelRect);
  const float* labels[3] = {LEVEL_LABEL, HP_LABEL, MP_LABEL};
  const int32_t values[3] = {r.level, r.hp, r.mp};
  // The level has no maximum, so this array is one step behind values: HP is value 1 but maximum
  // 0.
  const int32_t maxima[2] = {r.hpMax, r.mpMax};
  for (int i = 0; i < 3; ++i) {
    const float ly = y + LINE_Y[i];
    drawUiImage(x + LABEL_DX, ly, labels[i]);
    drawNumber(x + NUMBER_DX, ly, values[i]);
    if (i == 0) continue;
    drawUiImage(x + VALUE_SLASH_DX, ly - 1, COUNT_SLASH);
    drawNumber(x + MAXIMUM_DX, ly, maxima[i - 1]);
  }
}

void drawRosterList(const RosterScreenWork* w, float x, float y) {
  drawUiImage(x, y, LIST_PANEL);
  for (int32_t i = 0; i < ROSTER_SCREEN_ROWS; ++i) {
    const float ry = y + ROW_DY + ROW_SPACING * static_cast<float>(i);
    const RosterEntry* e = entryOfRow(w, i);
    if (!e)
      drawUiImage(x + ROW_IMAGE_DX, ry, BACK_IMAGE);
    else if (e->inUse)
      drawRecordRect(x + ROW_IMAGE_DX, ry, e->record.nameLabelRect);
    else
      drawUiImage(x + ROW_IMAGE_DX, ry, EMPTY_ENTRY);
    if (i != w->cursor) continue;
    drawUiImage(x + CURSOR_DX, ry + CURSOR_DY, MENU_CURSOR_RECT);
    // The details share the top of the list, not the row's height, so they stay in place as the
    // cursor moves.
    if (e && e->inUse) drawRosterEntryDetails(e->record, DETAILS_X, y);
  }
  // The count is refreshed every frame here.
  g_rosterCount = countRosterMonsters();
  // COUNT_Y and SLASH_Y are screen positions; unlike the rows and the heading they do not follow
  // y.
  drawNumber(x + COUNT_X, COUNT_Y, g_rosterCount);
  drawUiImage(x + SLASH_DX, SLASH_Y, COUNT_SLASH);
  drawNumber(x + MAX_DX, COUNT_Y, ROSTER_MAX);
  drawUiImage(x, y + HEADING_DY, HEADING);
}

void drawRosterReleaseConfirm(const RosterScreenWork* w, float x, float y) {
  drawMenuQuestionAt(x, y, RELEASE_FRAME, RELEASE_TITLE, static_cast<uint32_t>(w->answer));
}

}  // namespace

int openRosterScreen() {
  TaskSlot* slot = openMenuTask(SLOT_ROSTER_SCREEN, GROUP_ROSTER_SCREEN, updateRosterScreen,
                                drawRosterScreen);
  if (!slot) return 0;
  // The reset below zeroes the block, so the cursor starts on the back row and the answer on no.
  RosterScreenWork* w = taskWork<RosterScreenWork>(slot);
  *w = RosterScreenWork{};
  w->open = 1;
  w->rows[0] = ROSTER_BACK_ROW;
  // Entry e sits at row e + 1, which gives -1, 0, 1 up to 9.
  for (int32_t e = 0; e < ROSTER_MAX; ++e) w->rows[e + 1] = e;
  w->state = enterRosterScreen;
  return 1;
}

RosterScreenWork* rosterScreenWork() {
  return liveMenuWork<RosterScreenWork>(SLOT_ROSTER_SCREEN, GROUP_ROSTER_SCREEN);
}

void enterRosterScreen(RosterScreenWork* w) { w->state = browseRoster; }

void browseRoster(RosterScreenWork* w) {
  switch (readRosterKey()) {
    case ROSTER_KEY_ESCAPE: leaveRosterScreen(w); break;
    // From row 10 the next step wraps to the back row, and from the back row the previous step
    // goes to row 10.
    case ROSTER_KEY_NEXT: w->cursor = wrapAround(w->cursor + 1, ROSTER_SCREEN_ROWS); break;
    case ROSTER_KEY_PREVIOUS: w->cursor = wrapAround(w->cursor - 1, ROSTER_SCREEN_ROWS); break;
    case ROSTER_KEY_CONFIRM: selectRosterEntry(w); break;
    default: break;
  }
}

void selectRosterEntry(RosterScreenWork* w) {
  const RosterEntry* e = entryOfRow(w, w->cursor);
  if (!e) {
    leaveRosterScreen(w);
  } else if (e->inUse) {
    // The question starts on no, so pressing confirm twice in a row releases nothing.
    w->answer = 0;
    w->state = confirmReleaseMonster;
  } else {
    requestSound(SOUND_FAIL, 0);
  }
}

void confirmReleaseMonster(RosterScreenWork* w) {
  switch (readRosterKey()) {
    case ROSTER_KEY_ESCAPE:
      w->answer = 0;
      w->state = browseRoster;
      break;
    // With two answers, either direction switches to the other one.
    case ROSTER_KEY_NEXT: w->answer = wrapAround(w->answer + 1, 2); break;
    case ROSTER_KEY_PREVIOUS: w->answer = wrapAround(w->answer - 1, 2); break;
    case ROSTER_KEY_CONFIRM:
      if (w->answer == 1) {
        // For good: the whole entry is wiped.
        if (RosterEntry* e = entryOfRow(w, w->cursor); e && e->inUse) {
          // Zeroing also clears inUse, so the row now draws as an empty entry. The other entries
          // keep their places and the cursor stays where it was.
          std::memset(static_cast<void*>(e), 0, sizeof *e);
          g_rosterCount = countRosterMonsters();
        }
      }
      // Both answers end here; no returns to the list with the roster unchanged.
      w->state = browseRoster;
      break;
    default: break;
  }
}

// No closing callback is passed, because leaveRosterScreen opens the next menu itself.
void updateRosterScreen(TaskSlot* slot) { updateMenuTask<RosterScreenWork>(slot, nullptr); }

void drawRosterScreen(TaskSlot* slot) {
  const RosterScreenWork* w = taskWork<RosterScreenWork>(slot);
  drawRosterList(w, LIST_X, LIST_Y);
  // Drawn after the list so that the question lies on top of it.
  if (w->state == confirmReleaseMonster) drawRosterReleaseConfirm(w, RELEASE_X, RELEASE_Y);
}
