/*
 * Shows one party member at a time in full: level, class, gear, status, experience and nine stats.
 * The work block keeps a scroll offset and a cursor within the visible rows, and their sum picks
 * the member in both the details and the stats. browseStatusList moves these two or clears open,
 * while the drawing reads them afresh each time. memberStatValues and experienceToNextLevel
 * compute the numbers apart from the drawing. The source given at opening is kept so that the
 * right parent menu can come back.
 */
#include "menu/status_menu.h"

#include <algorithm>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "menu/command_menu.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "sound/sound.h"
#include "state/clamped.h"

namespace {

// Class images by class id 1..8; the monsters' classes share one.
constexpr float CLASS_IMAGES[CLASS_MAX][4] = {
    {1475, 138, 1515, 158}, {1600, 138, 1680, 158}, {1517, 138, 1598, 158},
    {746, 990, 787, 1010},  {1369, 390, 1410, 410}, {1369, 390, 1410, 410},
    {1369, 390, 1410, 410}, {1369, 390, 1410, 410},
};
constexpr float LEVEL_LABEL[4] = {437, 1540, 494, 1557};
constexpr float WEAPON_LABEL[4] = {1434, 138, 1473, 158};
constexpr float ARMOUR_LABEL[4] = {1603, 117, 1644, 137};
constexpr float STATUS_LABEL[4] = {1682, 138, 1723, 158};
constexpr float EXPERIENCE_LABEL[4] = {395, 1538, 532, 1558};
constexpr float STATS_BACKGROUND[4] = {0, 1596, 640, 1766};
// In the order of memberStatValues, since drawMemberStats pairs label i with value i.
constexpr float STAT_LABELS[STAT_VALUE_COUNT][4] = {
    {1646, 117, 1664, 137}, {1666, 117, 1706, 137}, {1708, 117, 1747, 137},
    {1749, 117, 1790, 137}, {1729, 94, 1790, 114},  {1794, 114, 1832, 134},
    {1834, 116, 1890, 135}, {1766, 50, 1806, 70},   {1762, 72, 1802, 92},
};
// Stats 0 to 4 fill the left column and 5 to 8 the right.
constexpr int LEFT_STAT_ROWS = 5;

// Layout.
constexpr float PANEL_CURSOR_X = 8, PANEL_CURSOR_Y = 20, PANEL_ROW_SPACING = 25;
constexpr float DETAIL_LABEL_X = 270, DETAIL_VALUE_X = 450, DETAIL_Y = 130, DETAIL_DY = 30,
                NUMBER_DY = 2;
constexpr float PORTRAIT_X = 4, PORTRAIT_Y = 120;
constexpr float STATS_Y = 310, STAT_ROW_DY = 20, STAT_ROW_SPACING = 25, STAT_NUMBER_DY = 21,
                LEFT_LABEL_DX = 20, LEFT_VALUE_DX = 170, RIGHT_LABEL_DX = 400,
                RIGHT_VALUE_DX = 550;

// Row 3, for example, is at 130 + 3 * 30 = 220.
float detailRowY(int row) { return DETAIL_Y + DETAIL_DY * static_cast<float>(row); }

// An id without a record adds 0, so a member with nothing equipped shows the bare stat.
int32_t powerOf(uint32_t itemId) {
  const ItemRecord* item = itemRecordOf(itemId);
  return item ? item->power : 0;
}

// The name image of the item worn, when it is of the kind the row shows.
void drawWornItem(float y, uint32_t itemId, int32_t category) {
  const ItemRecord* item = itemRecordOf(itemId);
  if (item && item->category == category) drawRecordRect(DETAIL_VALUE_X, y, item->nameRect);
}

const CharacterRecord* shownMember(const StatusMenuWork* w) {
  // With scroll 2 and cursor 1 the member shown is 3. The sum is held to both the party count and
  // the array size, and null means nothing to show.
  const int32_t i = w->scroll + w->cursor;
  return i >= 0 && i < w->memberCount && i < MENU_MEMBER_MAX ? &w->members[i] : nullptr;
}

void reopenParent(StatusMenuWork* w) { reopenParentMenu(w->source); }

}  // namespace

int openStatusMenu(uint32_t source) {
  // The lambda supplies the one thing specific to this menu, its first state; the rest of the
  // setup is shared with the other member menus.
  return openMemberMenu<StatusMenuWork>(SLOT_STATUS_SCREEN, GROUP_STATUS_SCREEN, updateStatusMenu,
                                        drawStatusMenu, source,
                                        [](StatusMenuWork* w) { w->state = enterStatusMenu; });
}

StatusMenuWork* statusMenuWork() {
  return liveMenuWork<StatusMenuWork>(SLOT_STATUS_SCREEN, GROUP_STATUS_SCREEN);
}

void enterStatusMenu(StatusMenuWork* w) { w->state = browseStatusList; }

void browseStatusList(StatusMenuWork* w) {
  // There is nothing to choose here, so confirm closes the menu just as Escape does.
  if (keyPressed(KEY_ESCAPE) || confirmKeyPressed()) {
    w->open = 0;
  } else if (keyPressed(KEY_DOWN) || keyPressed(KEY_RIGHT)) {
    moveListCursorDown(&w->scroll, &w->cursor, MENU_VISIBLE_ROWS, w->memberCount);
  } else if (keyPressed(KEY_UP) || keyPressed(KEY_LEFT)) {
    moveListCursorUp(&w->scroll, &w->cursor, MENU_VISIBLE_ROWS, w->memberCount);
  } else {
    // Leaves before the sound, so a frame without a key stays silent and the keys handled above
    // share one request.
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void memberStatValues(const CharacterRecord& m, int32_t values[STAT_VALUE_COUNT]) {
  const auto withPower = [](float stat, uint32_t itemId) {
    // The stat is made whole before the item's power is added: 12 with a weapon of power 5 shows
    // 17, and the sum is clamped.
    return addClamped(wholeStat(stat), powerOf(itemId));
  };
  // Just the first two values include equipment: attack takes the weapon and defence the armour.
  values[0] = withPower(m.attack, m.weaponId);
  values[1] = withPower(m.defence, m.armourId);
  values[2] = wholeStat(m.spellAttack);
  values[3] = wholeStat(m.spellDefence);
  values[4] = wholeStat(m.moveValue);
  values[5] = wholeStat(m.growthValue);
  values[6] = wholeStat(m.meleeHitValue);
  values[7] = wholeStat(m.spellHitValue);
  values[8] = wholeStat(m.spareStat);
}

int32_t experienceToNextLevel(const CharacterRecord& m) {
  // Counts towards one fixed amount, so the level plays no part in the result.
  return subtractClamped(LEVEL_UP_EXP, m.experience);
}

void updateStatusMenu(TaskSlot* slot) { updateMenuTask<StatusMenuWork>(slot, reopenParent); }

void drawStatusMenu(TaskSlot* slot) {
  const StatusMenuWork* w = taskWork<StatusMenuWork>(slot);
  // Drawn first, because everything after it goes on top.
  drawCampBackdrop();
  drawMemberPanel(0, 0, w->members, w->memberCount, w->scroll, w->cursor);
  drawMenuCursor(PANEL_CURSOR_X, PANEL_CURSOR_Y, PANEL_ROW_SPACING, w->cursor);
  drawMemberDetails(w);
  drawMemberStats(0, STATS_Y, w->scroll + w->cursor, w->members);
}

void drawMemberDetails(const StatusMenuWork* w) {
  const CharacterRecord* m = shownMember(w);
  if (!m) return;
  drawUiImage(DETAIL_LABEL_X, detailRowY(0), LEVEL_LABEL);
  drawNumber(DETAIL_VALUE_X, detailRowY(0) + NUMBER_DY, m->level);
  // A class outside 1..8 (a state no save can hold) shows no image.
  if (m->classId >= CLASS_MIN && m->classId <= CLASS_MAX)
    drawUiImage(DETAIL_LABEL_X, detailRowY(1), CLASS_IMAGES[m->classId - CLASS_MIN]);
  // The label shows even when drawWornItem finds no matching item and leaves the value blank.
  drawUiImage(DETAIL_LABEL_X, detailRowY(2), WEAPON_LABEL);
  drawWornItem(detailRowY(2), m->weaponId, ITEM_WEAPON);
  drawUiImage(DETAIL_LABEL_X, detailRowY(3), ARMOUR_LABEL);
  drawWornItem(detailRowY(3), m->armourId, ITEM_ARMOUR);
  drawUiImage(DETAIL_LABEL_X, detailRowY(4), STATUS_LABEL);
  drawMemberStatusIcons(DETAIL_VALUE_X, detailRowY(4), m->status);
  drawUiImage(DETAIL_LABEL_X, detailRowY(5), EXPERIENCE_LABEL);
  drawNumber(DETAIL_VALUE_X, detailRowY(5) + NUMBER_DY, experienceToNextLevel(*m));
  drawRecordRect(PORTRAIT_X, PORTRAIT_Y, m->portraitRect);
}

void drawMemberStats(float x, float y, int32_t index, const CharacterRecord* records) {
  // Drawn before the index is checked, so the panel keeps its background when there is no member
  // to show.
  drawUiImage(x, y, STATS_BACKGROUND);
  if (index < 0 || index >= MENU_MEMBER_MAX) return;
  int32_t values[STAT_VALUE_COUNT];
  memberStatValues(records[index], values);
  for (int i = 0; i < STAT_VALUE_COUNT; ++i) {
    const bool left = i < LEFT_STAT_ROWS;
    // The right column counts its rows from 0 again: stat 6 is in row 1, beside stat 1.
    const float row = static_cast<float>(left ? i : i - LEFT_STAT_ROWS);
    const float ly = y + STAT_ROW_DY + STAT_ROW_SPACING * row;
    drawUiImage(x + (left ? LEFT_LABEL_DX : RIGHT_LABEL_DX), ly, STAT_LABELS[i]);
    // Numbers sit one pixel below their label: with y at 310, row 1 has its label at 355 and its
    // number at 356.
    drawNumber(x + (left ? LEFT_VALUE_DX : RIGHT_VALUE_DX), y + STAT_NUMBER_DY + STAT_ROW_SPACING * row,
               values[i]);
  }
}
