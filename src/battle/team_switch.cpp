/*
 * Runs the picking of a monster team as a chain of states on the acting unit: opening resets the
 * grid, the running state moves the cursor and toggles picks, and the yes/no state goes back to
 * the grid or commits. Picks live in the chosen flags of the roster entries; the cursor, cell
 * layout and yes/no answer live in g_teamSwitchMenu, which the drawing functions only read.
 * Committing copies the picked records into g_monsterTeam before the swap starts, then idles the
 * unit. A script command can also fill a free roster entry from the monster table.
 */
#include "battle/team_switch.h"

#include <cstring>

#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/state_views.h"
#include "battle/team_swap.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "event/event_commands.h"
#include "event/event_runner.h"
#include "event/event_text.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

TeamSwitchMenu g_teamSwitchMenu;

namespace {

constexpr uint32_t OP_JOIN_ROSTER = 49;
constexpr uint32_t WHITE = 0xFFFFFFFF;
// The four-number arrays are rectangles given as left, top, right, bottom, so this frame is 640
// wide and 116 high. Placed at y 346 it ends at 462, and four rows of 22 from y 366 end at 454;
// another row would need a taller frame.
constexpr float GRID_FRAME[4] = {0, 739, 640, 855};
constexpr float GRID_X = 0, GRID_Y = 346;
constexpr float CELL_X = 20, CELL_Y = 366, COLUMN_STEP = 210, ROW_STEP = 22;
constexpr float OK_IMAGE[4] = {1349, 412, 1389, 432};
constexpr float CANCEL_IMAGE[4] = {1391, 412, 1450, 432};
constexpr float EMPTY_IMAGE[4] = {514, 543, 663, 563};
constexpr float HIGHLIGHT_LEFT = 370, HIGHLIGHT_TOP = 709, HIGHLIGHT_BOTTOM = 730;
constexpr float ARROW_DX = 12, ARROW_DY = 1;
constexpr float ENTRY_PANEL_X = 0, ENTRY_PANEL_Y = 120;
constexpr float HELP_FRAME[4] = {0, 857, 640, 889};
constexpr float HELP_FRAME_Y = 312;
constexpr float HELP_IMAGE[4] = {1011, 588, 1367, 608};
constexpr float HELP_IMAGE_Y = 316;
constexpr float SLASH[4] = {873, 227, 884, 247};
constexpr float ENTRY_PANEL_FRAME[4] = {767, 311, 897, 430};
constexpr float LEVEL_LABEL[4] = {437, 1540, 494, 1557};
constexpr float HP_LABEL[4] = {1307, 53, 1327, 70};
constexpr float MP_LABEL[4] = {1307, 75, 1327, 92};
constexpr float STATUS_NORMAL[4] = {1040, 398, 1080, 418};
constexpr float PROMPT_X = 0, PROMPT_Y = 120;
constexpr float PROMPT_TITLE[4] = {241, 1007, 301, 1027};


// The roster entry a cell names, or null for OK, cancel and anything else.
RosterEntry* entryOfCell(int32_t cell) {
  return cell >= 0 && cell < ROSTER_MAX ? &g_monsterRoster[cell] : nullptr;
}

// Both flags are tested, so a pick left on an entry that is no longer in use is neither counted
// nor copied.
bool isChosen(const RosterEntry& e) { return e.inUse && e.chosen; }

void drawTeamSwitchConfirmState(const BattleUnit* unit) {
  drawTeamSwitchMenu(unit);
  drawTeamSwitchPrompt(unit);
}

}  // namespace

int32_t teamSwitchCell(const TeamSwitchMenu* menu) {
  const int32_t c = menu->column, r = menu->row;
  if (c < 0 || c >= TEAM_GRID_COLUMNS || r < 0 || r >= TEAM_GRID_ROWS) return TEAM_CELL_CANCEL;
  // Column 2 of row 1 is index 1 * 3 + 2 = 5, which the layout maps to roster entry 3, because OK
  // and cancel take up two of the cells before it.
  return menu->cells[r * TEAM_GRID_COLUMNS + c];
}

void resetTeamSwitchMenu() {
  TeamSwitchMenu& m = g_teamSwitchMenu;
  m.column = m.row = 0;
  m.yesNoCursor = 0;
  std::memcpy(m.cells, TEAM_GRID_LAYOUT, sizeof m.cells);
  clearRosterChoices();
}

void openTeamSwitchMenu(BattleUnit* unit) {
  resetTeamSwitchMenu();
  // Marks the roster monsters as party units, since startUnitTurn and the side counts go by
  // record.side once a copy stands on the arena.
  for (RosterEntry& e : g_monsterRoster)
    if (e.inUse) e.record.side = SIDE_PARTY;
  unit->state = runTeamSwitchMenu;
}

uint32_t moveTeamGridCursor(TeamSwitchMenu* m) {
  // One direction is handled per frame, in this order: with Right and Down pressed together only
  // the column moves.
  if (keyPressed(KEY_RIGHT)) {
    m->column = m->column + 1 > TEAM_GRID_COLUMNS - 1 ? 0 : m->column + 1;
  } else if (keyPressed(KEY_LEFT)) {
    m->column = m->column - 1 < 0 ? TEAM_GRID_COLUMNS - 1 : m->column - 1;
  } else if (keyPressed(KEY_DOWN)) {
    m->row = m->row + 1 > TEAM_GRID_ROWS - 1 ? 0 : m->row + 1;
  } else if (keyPressed(KEY_UP)) {
    m->row = m->row - 1 < 0 ? TEAM_GRID_ROWS - 1 : m->row - 1;
  } else {
    return 0;
  }
  requestSound(SOUND_PUYO, 0);
  return 1;
}

void runTeamSwitchMenu(BattleUnit* unit) {
  // A cursor move uses up the frame, so a confirm pressed together with it is not applied to the
  // cell just reached.
  if (moveTeamGridCursor(&g_teamSwitchMenu)) return;
  if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    handleTeamSwitchConfirm(unit);
    return;
  } else if (keyPressed(KEY_ESCAPE)) {
    clearRosterChoices();
    unit->state = runCommandMenu;
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void handleTeamSwitchConfirm(BattleUnit* unit) {
  const int32_t cell = teamSwitchCell(&g_teamSwitchMenu);
  if (cell == TEAM_CELL_OK) {
    // The count is stored before the prompt opens because commitTeamSwitch relies on it and starts
    // nothing when it is zero.
    g_monsterTeamCount = countChosenMonsters();
    if (g_monsterTeamCount > 0) {
      g_teamSwitchMenu.yesNoCursor = 0;
      unit->state = confirmTeamSwitch;
    } else {
      requestSound(SOUND_FAIL, 0);
    }
    return;
  }
  RosterEntry* e = entryOfCell(cell);
  // With OK handled above, a cell without an entry means cancel. It drops the picks just as Escape
  // does in runTeamSwitchMenu.
  if (!e) {
    clearRosterChoices();
    unit->state = runCommandMenu;
    return;
  }
  // Unpicking is tested before the full team, so with every place taken a picked monster can still
  // be swapped for another.
  if (!e->inUse)
    requestSound(SOUND_FAIL, 0);
  else if (e->chosen)
    e->chosen = 0;
  else if (isTeamChoiceFull())
    requestSound(SOUND_FAIL, 0);
  else
    e->chosen = 1;
}

void confirmTeamSwitch(BattleUnit* unit) {
  TeamSwitchMenu& m = g_teamSwitchMenu;
  if (keyPressed(KEY_RIGHT) || keyPressed(KEY_LEFT) || keyPressed(KEY_DOWN) || keyPressed(KEY_UP)) {
    m.yesNoCursor = m.yesNoCursor ? 0 : 1;
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    // Cursor 0 declines and keeps the picks, so the grid comes back as it was; 1 commits.
    if (m.yesNoCursor == 0)
      unit->state = runTeamSwitchMenu;
    else
      commitTeamSwitch(unit);
  }
}

void clearRosterChoices() {
  for (RosterEntry& e : g_monsterRoster) e.chosen = 0;
}

uint32_t isTeamChoiceFull() { return countChosenMonsters() >= MONSTER_TEAM_MAX ? 1 : 0; }

int32_t countChosenMonsters() {
  int32_t n = 0;
  for (const RosterEntry& e : g_monsterRoster)
    if (isChosen(e)) ++n;
  return n;
}

// The prompt goes with the choice: the unit idles until the swap gives it
// its walk.
void commitTeamSwitch(BattleUnit* unit) {
  if (g_monsterTeamCount <= 0) return;
  // The team records must be in place before the leaving phase begins, as they are what the swap
  // has to bring in later.
  copyChosenMonstersToTeam();
  startTeamLeaving(unit);
  // Being idle also lets the battle go on: handleBattleKeys runs the after-action check, and with
  // it the leaving phase, only once no unit is busy.
  unit->state = holdUnitIdle;
}

void copyChosenMonstersToTeam() {
  // Emptying the whole team first leaves no record of an earlier, larger team behind the new ones.
  for (CharacterRecord& r : g_monsterTeam) r = CharacterRecord{};
  int32_t n = 0;
  // Team places follow roster order, not the order of picking: picks 7, 1 and 4 become team
  // records 0, 1 and 2, with rosterIndex 1, 4 and 7 leading back to their entries.
  for (int32_t i = 0; i < ROSTER_MAX; ++i) {
    RosterEntry& e = g_monsterRoster[i];
    e.record.rosterIndex = static_cast<uint32_t>(i);
    if (!isChosen(e) || n >= MONSTER_TEAM_MAX) continue;
    copyCharacterRecord(g_monsterTeam[n], e.record);
    g_monsterTeam[n].rosterIndex = static_cast<uint32_t>(i);
    ++n;
  }
  // Lowers the count to what was really copied, so it never covers an empty record.
  if (g_monsterTeamCount > n) g_monsterTeamCount = n;
}

void drawTeamSwitchMenu(const BattleUnit*) {
  drawTeamSwitchGrid(&g_teamSwitchMenu);
  drawTeamSwitchHelpLine();
}

void drawTeamSwitchGrid(const TeamSwitchMenu* menu) {
  drawTranslucentFrame(GRID_X, GRID_Y, GRID_FRAME);
  for (int32_t r = 0; r < TEAM_GRID_ROWS; ++r)
    for (int32_t c = 0; c < TEAM_GRID_COLUMNS; ++c) {
      // Column 2 of row 3 lands at x 20 + 420 = 440 and y 366 + 66 = 432.
      const float x = CELL_X + COLUMN_STEP * static_cast<float>(c);
      const float y = CELL_Y + ROW_STEP * static_cast<float>(r);
      const int32_t cell = menu->cells[r * TEAM_GRID_COLUMNS + c];
      const RosterEntry* e = entryOfCell(cell);
      if (cell == TEAM_CELL_OK) {
        drawUiImage(x, y, OK_IMAGE);
      } else if (cell == TEAM_CELL_CANCEL) {
        drawUiImage(x, y, CANCEL_IMAGE);
      } else if (e && e->inUse) {
        const ImageRect name = imageRectOf(e->record.nameLabelRect);
        if (e->chosen) {
          // The bar is cut to the width of the name: a name rectangle from 100 to 180 takes the
          // bar from 370 to 450. It is drawn first so the name stays on top.
          const float bar[4] = {HIGHLIGHT_LEFT, HIGHLIGHT_TOP, HIGHLIGHT_LEFT + (name.v[2] - name.v[0]),
                                HIGHLIGHT_BOTTOM};
          drawUiImage(x, y, bar);
        }
        drawUiImage(x, y, name.v);
      } else if (e) {
        drawUiImage(x, y, EMPTY_IMAGE);
      }
      if (c == menu->column && r == menu->row) {
        drawUiImage(x - ARROW_DX, y + ARROW_DY, MENU_CURSOR_RECT);
        if (e && e->inUse) drawRosterEntryNumbers(ENTRY_PANEL_X, ENTRY_PANEL_Y, cell);
      }
    }
}

void drawTeamSwitchHelpLine() {
  drawTranslucentFrame(0, HELP_FRAME_Y, HELP_FRAME);
  drawImageCentredX(HELP_IMAGE, HELP_IMAGE_Y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  drawNumber(550, 318, countChosenMonsters());
  drawUiImage(566, 316, SLASH);
  drawNumber(582, 318, MONSTER_TEAM_MAX);
}

void drawTeamSwitchPrompt(const BattleUnit*) {
  drawBattleYesNo(PROMPT_X, PROMPT_Y, g_teamSwitchMenu.yesNoCursor, PROMPT_TITLE);
}

void drawRosterEntryNumbers(float x, float y, int32_t entry) {
  // Leaves early for OK and cancel. It does not test inUse; drawTeamSwitchGrid does that before
  // calling.
  const RosterEntry* e = entryOfCell(entry);
  if (!e) return;
  const CharacterRecord& r = e->record;
  drawTranslucentFrame(x, y, ENTRY_PANEL_FRAME);
  drawUiImage(x + 4, y + 2, imageRectOf(r.nameLabelRect).v);
  drawUiImage(x + 4, y + 24, LEVEL_LABEL);
  drawNumber(x + 84, y + 24, r.level);
  if (r.status == 0)
    drawUiImage(x + 4, y + 46, STATUS_NORMAL);
  else
    drawAilmentIconRow(x + 4, y + 46, (r.status & STATUS_POISON) != 0,
                       (r.status & STATUS_PARALYSIS) != 0);
  drawUiImage(x + 4, y + 68, HP_LABEL);
  drawNumber(x + 34, y + 68, r.hp);
  drawUiImage(x + 64, y + 66, SLASH);
  drawNumber(x + 84, y + 66, r.hpMax);
  drawUiImage(x + 4, y + 90, MP_LABEL);
  drawNumber(x + 34, y + 90, r.mp);
  drawUiImage(x + 64, y + 88, SLASH);
  drawNumber(x + 84, y + 90, r.mpMax);
}

uint32_t addTableMonsterToRoster(uint32_t id) {
  if (id >= MONSTER_COUNT) return 0;
  for (int32_t i = 0; i < ROSTER_MAX; ++i) {
    RosterEntry& e = g_monsterRoster[i];
    if (e.inUse) continue;
    // Starting from a blank entry clears a pick left by the previous holder, so the newcomer is
    // not chosen already.
    e = RosterEntry{};
    e.inUse = 1;
    copyCharacterRecord(e.record, g_monsterTable[id]);
    e.record.side = SIDE_PARTY;
    // In a table record these two are what addBattleRewards pays for a beaten monster; a captured
    // one starts with neither.
    e.record.gold = 0;
    e.record.experience = 0;
    e.record.rosterIndex = static_cast<uint32_t>(i);
    // Recounted from the entries rather than incremented, so the total agrees with the inUse
    // flags.
    g_rosterCount = countRosterMonsters();
    return 1;
  }
  return 0;
}

void handleJoinRosterOp(EventRunnerWork* runner) {
  const uint8_t* block = getEventText(runner);
  if (!block) return;
  // The read position is passed by address so that reading can move the script past the id. The
  // result is ignored: with a full roster or an unknown id the script goes on and nothing joins.
  addTableMonsterToRoster(readNumber(&runner->readPos, block));
}

void registerTeamSwitchCommand() {
  g_commandStarts[COMMAND_TEAM_SWITCH] = [](BattleUnit* unit) { unit->state = openTeamSwitchMenu; };
  // The opening state has a view of its own because the unit holds it from the moment the command
  // is given until its next update.
  registerUnitStateView(openTeamSwitchMenu, VIEW_OVERLAYS, drawTeamSwitchMenu);
  registerUnitStateView(runTeamSwitchMenu, VIEW_OVERLAYS, drawTeamSwitchMenu);
  registerUnitStateView(confirmTeamSwitch, VIEW_OVERLAYS, drawTeamSwitchConfirmState);
  registerEventCommand(OP_JOIN_ROSTER, handleJoinRosterOp, nullptr);
}
