/*
 * Runs the field spell menu as a state machine: the work's state pointer is the function that
 * reads the keys, and drawing compares the same pointer to choose its panels. Control goes from
 * the caster panel to the spell grid, through checkFieldCast to a target panel or a group
 * question, and back to the grid after the cast. Caster and target are looked up from scroll plus
 * cursor at each use, so both panels and the casting code share one array of member copies.
 * Closing writes those copies back before the parent menu opens again.
 */
#include "menu/magic_menu.h"

#include <algorithm>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "menu/command_menu.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/clamped.h"
#include "state/records.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t DIMMED = 0x64FFFFFF;

constexpr float HEADER_IMAGES[3][4] = {
    {167, 1004, 237, 1029}, {167, 1031, 351, 1056}, {176, 1085, 350, 1110}};
// Each position is the one before plus that image's width and one pixel: 0 + 70 + 1 = 71, then 71
// + 184 + 1 = 256.
constexpr float HEADER_X[3] = {0, 71, 256};
constexpr float TARGET_LABEL[4] = {167, 1058, 351, 1083};
constexpr float GRID_BACKGROUND[4] = {0, 1234, 640, 1350};
constexpr float EMPTY_CELL[4] = {423, 1476, 570, 1494};
constexpr float PAGE_SLASH[4] = {759, 29, 766, 41};
constexpr float PARALYSED_MESSAGE[4] = {0, 1127, 194, 1152};
constexpr float NO_MP_MESSAGE[4] = {0, 1154, 153, 1181};
constexpr float GROUP_FRAME[4] = {167, 913, 339, 1002};
constexpr float GROUP_TITLE[4] = {167, 891, 323, 911};

// Layout.
constexpr float CASTER_PANEL_Y = 26, TARGET_LABEL_Y = 297, TARGET_PANEL_Y = 323;
constexpr float PANEL_CURSOR_DX = 8, PANEL_ROW_DY = 20, PANEL_ROW_SPACING = 25;
// The background is 116 high, so from GRID_Y 180 it ends at 296, just above TARGET_LABEL_Y. The
// last row's names stand at 180 + 4 + 3 * 22 + 20 = 270.
constexpr float GRID_Y = 180, ROW_DY = 4, ROW_SPACING = 22, NAME_DY = 20, CELL_X = 20,
                CELL_DX = 210, CELL_CURSOR_DX = 14, CELL_CURSOR_DY = 21, INFO_DY = -33;
constexpr float PAGE_NUMBER_X = 6, PAGE_SLASH_X = 30, PAGE_COUNT_X = 54, PAGE_COUNTER_DY = 2;
constexpr float MESSAGE_Y = 120;

// A copy of the list, or -1 off it.
int32_t memberAt(const MagicMenuWork* w, int32_t scroll, int32_t cursor) {
  const int32_t i = scroll + cursor;
  // Scroll 2 and cursor 1 give copy 3, or -1 when only three members are loaded. The second bound
  // keeps a larger count inside the array.
  return i >= 0 && i < w->memberCount && i < MENU_MEMBER_MAX ? i : -1;
}

const CharacterRecord* casterOf(const MagicMenuWork* w) {
  const int32_t i = memberAt(w, w->casterScroll, w->casterCursor);
  return i < 0 ? nullptr : &w->members[i];
}

// The test on the signed id turns the -1 of an unused cell into null before it can index the
// table.
const SpellRecord* spellOf(int32_t id) {
  return id >= 0 && id < static_cast<int32_t>(SPELL_COUNT) ? &g_spellTable[id] : nullptr;
}

bool isNoMagicClass(uint32_t classId) { return classId == 1 || classId == 5 || classId == 8; }

void healBy(CharacterRecord& r, int32_t power) {
  r.hp = raisedTo(r.hp, power, r.hpMax);
}

// For curing spells the power field is a mask of status bits, not an amount: status 6 with bits 2
// leaves 4. Bits that are not set stay clear.
void cure(CharacterRecord& r, int32_t bits) { r.status &= ~static_cast<uint32_t>(bits); }

// The effect on the chosen target, or on every copy.
void applyToTargets(MagicMenuWork* w, bool all, void (*effect)(CharacterRecord&, int32_t),
                    int32_t power) {
  // The caster is not left out of either path. A single target off the list gets no effect.
  if (all) {
    for (int32_t i = 0; i < w->memberCount && i < MENU_MEMBER_MAX; ++i) effect(w->members[i], power);
    return;
  }
  const int32_t t = memberAt(w, w->targetScroll, w->targetCursor);
  if (t >= 0) effect(w->members[t], power);
}

// Escape at the caster panel ends here too, so there is no way to leave and drop the casts already
// made.
void closeMagic(MagicMenuWork* w) {
  writeBackMembers(w->members, w->source);
  reopenParentMenu(w->source);
}

// --- Drawing

void drawMagicMemberPanel(const MagicMenuWork* w, float x, float y, int32_t scroll,
                          int32_t cursor) {
  drawMemberPanel(x, y, w->members, w->memberCount, scroll, cursor);
  drawMenuCursor(x + PANEL_CURSOR_DX, y + PANEL_ROW_DY, PANEL_ROW_SPACING, cursor);
}

// Bright when the caster could cast it here but for the MP.
bool isSpellBright(const CharacterRecord& caster, const SpellRecord& spell) {
  // Level and class tests match checkFieldCast; change both together, or a bright spell would be
  // refused for a reason other than MP.
  return !isNoMagicClass(caster.classId) && caster.level >= spell.levelNeeded &&
         (spell.useFlags & SPELL_USE_FIELD) != 0;
}

void drawSpellGrid(const MagicMenuWork* w, float y, bool showCursor) {
  const CharacterRecord* caster = casterOf(w);
  drawUiImage(0, y, GRID_BACKGROUND);
  for (int32_t r = 0; r < SPELL_GRID_ROWS; ++r) {
    const float ry = y + ROW_DY + ROW_SPACING * static_cast<float>(r);
    for (int32_t c = 0; c < SPELL_GRID_COLUMNS; ++c) {
      const float x = CELL_X + CELL_DX * static_cast<float>(c);
      const int32_t cell = spellGridCell(w->page, c, r);
      const SpellRecord* spell =
          cell >= 0 && cell < SPELL_CELL_COUNT ? spellOf(w->spellCells[cell]) : nullptr;
      if (spell) {
        const bool bright = caster && isSpellBright(*caster, *spell);
        drawRecordRect(x, ry + NAME_DY, spell->nameRect, bright ? WHITE : DIMMED);
      } else {
        drawImage(x, ry + NAME_DY, EMPTY_CELL, UI_SHEET_SIZE, UI_SHEET_SIZE, DIMMED, g_uiAtlas);
      }
      // This stands outside the spell branch, so the cursor and the info panel are also drawn for
      // an empty cell.
      if (!showCursor || c != w->column || r != w->row) continue;
      drawUiImage(x - CELL_CURSOR_DX, ry + CELL_CURSOR_DY, MENU_CURSOR_RECT);
      drawSpellInfo(0, y + INFO_DY, w->page, c, r, caster ? caster->mp : 0, WHITE);
    }
  }
  // Pages count from 0 inside and from 1 on screen.
  drawSmallNumber(PAGE_NUMBER_X, y + PAGE_COUNTER_DY, w->page + 1);
  drawUiImage(PAGE_SLASH_X, y + PAGE_COUNTER_DY, PAGE_SLASH);
  drawSmallNumber(PAGE_COUNT_X, y + PAGE_COUNTER_DY, w->pageCount);
}

}  // namespace

int openMagicMenu(uint32_t source) {
  return openMemberMenu<MagicMenuWork>(
      SLOT_MAGIC_MENU, GROUP_MAGIC_MENU, updateMagicMenu, drawMagicMenu, source,
      [](MagicMenuWork* w) {
        w->pageCount = SPELL_PAGE_COUNT;
        // With sixteen spells, cells from 16 up hold -1, which chooseSpell ignores and the grid
        // draws as empty.
        for (int32_t k = 0; k < SPELL_CELL_COUNT; ++k)
          w->spellCells[k] = k < static_cast<int32_t>(SPELL_COUNT) ? k : -1;
        w->state = enterMagicMenu;
      });
}

MagicMenuWork* magicMenuWork() {
  return liveMenuWork<MagicMenuWork>(SLOT_MAGIC_MENU, GROUP_MAGIC_MENU);
}

void handleMemberListKeys(MagicMenuWork* w, int32_t* scroll, int32_t* cursor,
                          MenuStateFn<MagicMenuWork> escapeState,
                          MenuStateFn<MagicMenuWork> confirmState) {
  if (keyPressed(KEY_ESCAPE)) {
    // With a null state the panel stays, but the key still reaches the sound below; only the
    // branch without a key returns early.
    if (escapeState) w->state = escapeState;
  } else if (keyPressed(KEY_DOWN) || keyPressed(KEY_RIGHT)) {
    moveListCursorDown(scroll, cursor, MENU_VISIBLE_ROWS, w->memberCount);
  } else if (keyPressed(KEY_UP) || keyPressed(KEY_LEFT)) {
    moveListCursorUp(scroll, cursor, MENU_VISIBLE_ROWS, w->memberCount);
  } else if (confirmKeyPressed()) {
    if (confirmState) w->state = confirmState;
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

// The first failing test decides the result. A caster at level 5 with too little MP for a level 8
// spell gets LEVEL_LOW, so no MP message appears. MP equal to the cost is enough.
int32_t checkFieldCast(const MagicMenuWork* w) {
  const CharacterRecord* caster = casterOf(w);
  const SpellRecord* spell = spellOf(w->chosenSpell);
  if (!caster || isNoMagicClass(caster->classId)) return FIELD_CAST_NO_MAGIC_CLASS;
  if (!spell || (spell->useFlags & SPELL_USE_FIELD) == 0) return FIELD_CAST_NOT_FIELD_SPELL;
  if (caster->level < spell->levelNeeded) return FIELD_CAST_LEVEL_LOW;
  if (caster->mp < spell->mpCost) return FIELD_CAST_MP_LOW;
  return FIELD_CAST_OK;
}

void applyFieldSpellEffect(MagicMenuWork* w) {
  const SpellRecord* spell = spellOf(w->chosenSpell);
  if (!spell) return;
  // Ids 3 to 6 heal and 7 to 10 cure; the odd ones act on one member, the even ones on all.
  // chooseSpell picks the target panel or the question by targetCount instead, so the table must
  // agree with these cases. A new field spell needs its own case, since castFieldSpell charges MP
  // even when the default is reached.
  switch (w->chosenSpell) {
    case 3:
    case 5:
      applyToTargets(w, false, healBy, spell->power);
      break;
    case 4:
    case 6:
      applyToTargets(w, true, healBy, spell->power);
      break;
    case 7:
    case 9:
      applyToTargets(w, false, cure, spell->power);
      break;
    case 8:
    case 10:
      applyToTargets(w, true, cure, spell->power);
      break;
    default:
      break;
  }
}

// Nothing is checked again here: chooseSpell has passed this caster and spell, and the states in
// between leave the caster's cursor and MP alone.
void castFieldSpell(MagicMenuWork* w) {
  // The effect first: a caster who is also a target is healed, then pays.
  applyFieldSpellEffect(w);
  requestSound(SOUND_MAHOU2, 0);
  const int32_t c = memberAt(w, w->casterScroll, w->casterCursor);
  const SpellRecord* spell = spellOf(w->chosenSpell);
  if (c < 0 || !spell) return;
  CharacterRecord& caster = w->members[c];
  caster.mp = loweredTo(caster.mp, spell->mpCost, 0);
}

void enterMagicMenu(MagicMenuWork* w) { w->state = pickCaster; }

void pickCaster(MagicMenuWork* w) {
  handleMemberListKeys(w, &w->casterScroll, &w->casterCursor, closeMagicMenu, enterSpellGrid);
  // A confirm has already stored enterSpellGrid, which has not run yet, so a paralysed caster can
  // still be turned away by replacing the state. Escape and the arrows leave a different state and
  // return here.
  if (w->state != enterSpellGrid) return;
  const CharacterRecord* caster = casterOf(w);
  if (caster && (caster->status & STATUS_PARALYSIS)) {
    w->state = waitParalysedMessage;
    requestSound(SOUND_FAIL, 0);
  }
}

// Only lowers the flag; the write-back is in closeMagic, which updateMagicMenu hands to
// updateMenuTask.
void closeMagicMenu(MagicMenuWork* w) { w->open = 0; }

void waitParalysedMessage(MagicMenuWork* w) {
  if (menuMessageKeyPressed()) w->state = pickCaster;
}

// The page is kept, so a new caster starts in the top left cell of the page last shown. Returning
// from a cast skips this state and keeps the cursor on the spell.
void enterSpellGrid(MagicMenuWork* w) {
  w->column = 0;
  w->row = 0;
  w->state = moveSpellGridCursor;
}

void moveSpellGridCursor(MagicMenuWork* w) {
  const int32_t pages = std::max(w->pageCount, 1);
  if (keyPressed(KEY_ESCAPE)) {
    w->column = 0;
    w->row = 0;
    w->state = pickCaster;
  } else if (keyPressed(KEY_RIGHT)) {
    // Leaving the last column turns the page and keeps the row: page 0, column 2 goes to page 1,
    // column 0, and from page 1 on to page 0.
    if (++w->column > SPELL_GRID_COLUMNS - 1) {
      w->column = 0;
      w->page = wrapAround(w->page + 1, pages);
    }
  } else if (keyPressed(KEY_LEFT)) {
    // Unlike the item grid, turning back lands on the last column.
    if (--w->column < 0) {
      w->column = SPELL_GRID_COLUMNS - 1;
      w->page = wrapAround(w->page - 1, pages);
    }
  } else if (keyPressed(KEY_DOWN)) {
    // Rows wrap within the page: Down from row 3 gives row 0 of the same page.
    w->row = wrapAround(w->row + 1, SPELL_GRID_ROWS);
  } else if (keyPressed(KEY_UP)) {
    w->row = wrapAround(w->row - 1, SPELL_GRID_ROWS);
  } else {
    // chooseSpell requests its own sound, so this branch returns before the shared one.
    if (confirmKeyPressed()) chooseSpell(w);
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void chooseSpell(MagicMenuWork* w) {
  const int32_t cell = spellGridCell(w->page, w->column, w->row);
  if (cell < 0 || cell >= SPELL_CELL_COUNT || w->spellCells[cell] < 0) return;  // no sound
  w->chosenSpell = w->spellCells[cell];
  const int32_t r = checkFieldCast(w);
  if (r == FIELD_CAST_OK) {
    requestSound(SOUND_PUYO, 0);
    // The direct index is in range because FIELD_CAST_OK is returned only after spellOf found the
    // record.
    if (g_spellTable[w->chosenSpell].targetCount < 2) {
      w->targetCursor = 0;
      w->targetScroll = 0;
      w->state = pickSpellTarget;
    } else {
      // The question starts on 0, which goes back without casting; the player must move to 1 to
      // cast.
      w->choice = 0;
      w->state = confirmGroupSpell;
    }
    return;
  }
  // Only missing MP gets a message. The other refusals sound the failure and stay on the grid,
  // where those spells are already dimmed.
  if (r == FIELD_CAST_MP_LOW) w->state = waitNoMpMessage;
  requestSound(SOUND_FAIL, 0);
}

// Escape returns to the grid before any effect or MP cost.
void pickSpellTarget(MagicMenuWork* w) {
  handleMemberListKeys(w, &w->targetScroll, &w->targetCursor, moveSpellGridCursor,
                       castOnChosenTarget);
}

void castOnChosenTarget(MagicMenuWork* w) {
  castFieldSpell(w);
  w->messageTimer = MENU_MESSAGE_FRAMES;
  w->state = waitSpellMessage;
}

// The target panel is still drawn in this state, so the changed copy is visible until the timer
// ends.
void waitSpellMessage(MagicMenuWork* w) {
  if (tickMenuMessage(&w->messageTimer)) w->state = moveSpellGridCursor;
}

void confirmGroupSpell(MagicMenuWork* w) {
  if (!menuCursorStep(&w->choice, 2)) return;
  w->state = w->choice == 1 ? castOnAllTargets : moveSpellGridCursor;
}

// Unlike the single target cast, this returns to the grid with no timed wait.
void castOnAllTargets(MagicMenuWork* w) {
  castFieldSpell(w);
  w->state = moveSpellGridCursor;
}

void waitNoMpMessage(MagicMenuWork* w) {
  if (menuMessageKeyPressed()) w->state = moveSpellGridCursor;
}

void updateMagicMenu(TaskSlot* slot) { updateMenuTask<MagicMenuWork>(slot, closeMagic); }

void drawMagicMenu(TaskSlot* slot) {
  const MagicMenuWork* w = taskWork<MagicMenuWork>(slot);
  const MenuStateFn<MagicMenuWork> s = w->state;
  drawCampBackdrop();
  for (int i = 0; i < 3; ++i) drawUiImage(HEADER_X[i], 0, HEADER_IMAGES[i]);
  drawMagicMemberPanel(w, 0, CASTER_PANEL_Y, w->casterScroll, w->casterCursor);
  // The grid is drawn from the start, but its cursor and spell info stay hidden while a caster is
  // being picked.
  drawSpellGrid(w, GRID_Y, s != enterMagicMenu && s != pickCaster);
  if (s == pickSpellTarget || s == waitSpellMessage) {
    drawUiImage(0, TARGET_LABEL_Y, TARGET_LABEL);
    drawMagicMemberPanel(w, 0, TARGET_PANEL_Y, w->targetScroll, w->targetCursor);
  } else if (s == confirmGroupSpell) {
    drawMenuQuestion(GROUP_FRAME, GROUP_TITLE, w->choice);
  } else if (s == waitNoMpMessage) {
    drawMenuMessage(NO_MP_MESSAGE, MESSAGE_Y);
  } else if (s == waitParalysedMessage) {
    drawMenuMessage(PARALYSED_MESSAGE, MESSAGE_Y);
  }
}
