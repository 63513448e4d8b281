/*
 * Runs two command grids, the field menu and the monster menu behind it, each a task in a fixed
 * slot with an open flag, a cursor and a state function. An update calls the state, which moves
 * the cursor or runs the chosen cell's command; when it clears the open flag, updateMenuTask frees
 * the slot in that same update. Other menus are opened through g_menuHooks, and reopenParentMenu
 * brings back the grid that fits their source. The field stays paused until a closing path sets
 * the task flags to run.
 */
#include "menu/command_menu.h"

#include <algorithm>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "menu/menu_hooks.h"
#include "render/menu_widgets.h"
#include "sound/sound.h"
#include "state/party.h"

// Left, top, right, bottom of each label, row by row. The order must match cellIndex and the
// COMMAND_ values, or a label would run another cell's command. The last cell is the empty one, a
// single pixel.
const float g_commandCellRects[COMMAND_GRID_COLUMNS * COMMAND_GRID_ROWS][4] = {
    {312, 1516, 413, 1535}, {376, 1561, 466, 1580}, {312, 1474, 353, 1494},
    {312, 1496, 391, 1514}, {312, 1538, 392, 1558}, {312, 1559, 352, 1579},
    {1369, 390, 1410, 410}, {890, 252, 891, 253},
};
// Laid out the same way for the MONSTER_ values, again with the empty cell last.
const float g_monsterCellRects[COMMAND_GRID_COLUMNS * MONSTER_GRID_ROWS][4] = {
    {1188, 610, 1268, 630}, {376, 1561, 466, 1580}, {312, 1474, 353, 1494},
    {312, 1496, 391, 1514}, {687, 1026, 767, 1046}, {890, 252, 891, 253},
};

namespace {

constexpr float GRID_PANEL[4] = {0, 1474, 290, 1594};
constexpr float CLOSE_QUESTION_FRAME[4] = {167, 913, 339, 1002};
constexpr float CLOSE_QUESTION_TITLE[4] = {468, 1561, 606, 1581};
constexpr float GRID_X = 16, GRID_DX = 150, GRID_Y = 8, GRID_DY = 26, CURSOR_DX = 12;
constexpr float MEMBER_LIST_X = 0, MEMBER_LIST_Y = 310;

// The arrows and confirm keys on a grid of two columns, first key that
// holds; a cursor left on the empty last cell goes back to the first.
// 1 when Return or Z confirmed.
int stepGrid(int32_t* column, int32_t* row, int32_t rows) {
  // One else-if chain, so a single key acts per update: with Right and Down together only the
  // column moves. Left and Up add the size less one before the modulo, which keeps the result from
  // going negative: from row 0 of 4, Up gives (0 + 3) % 4 = 3.
  int confirmed = 0;
  if (keyPressed(KEY_RIGHT)) {
    *column = (*column + 1) % COMMAND_GRID_COLUMNS;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_LEFT)) {
    *column = (*column + COMMAND_GRID_COLUMNS - 1) % COMMAND_GRID_COLUMNS;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_DOWN)) {
    *row = (*row + 1) % rows;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_UP)) {
    *row = (*row + rows - 1) % rows;
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    confirmed = 1;
  }
  return confirmed;
}

// Called after every step, so the cursor never rests on the empty cell between updates. Moving
// Right from the first column of the last row therefore lands on the first cell.
void resetFromEmptyCell(int32_t* column, int32_t* row, int32_t rows) {
  if (*column == COMMAND_GRID_COLUMNS - 1 && *row == rows - 1) *column = *row = 0;
}

// Column 1 of row 2 is cell 1 + 2 * 2 = 5.
int32_t cellIndex(int32_t column, int32_t row) { return column + COMMAND_GRID_COLUMNS * row; }

void drawGrid(const float (*rects)[4], int32_t rows, int32_t column, int32_t row) {
  drawUiImage(0, 0, GRID_PANEL);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < COMMAND_GRID_COLUMNS; ++c) {
      const float x = GRID_X + GRID_DX * static_cast<float>(c);
      const float y = GRID_Y + GRID_DY * static_cast<float>(r);
      drawUiImage(x, y, rects[cellIndex(c, r)]);
      // Column 1, row 2 puts the label at (166, 60) and the arrow 12 pixels to its left, at 154.
      if (c == column && r == row) drawUiImage(x - CURSOR_DX, y, MENU_CURSOR_RECT);
    }
  }
}

// A grid closes once the menu its command opens is there. A menu that
// refuses to open (an empty party or roster, sound 11 from its opener)
// leaves the grid open, so the paused field is never left without a menu.
template <class Work>
void closeUnlessRefused(Work* w, int opened) {
  // The grid's slot is not freed here but after the state returns, so the new menu and the grid
  // are briefly both in the pool and need different slots.
  if (opened != 0) w->open = 0;
}

void runCommand(CommandMenuWork* w, int32_t index) {
  switch (index) {
    case COMMAND_CLOSE:
      // Choice 0 is the answer that keeps the menu, so confirming at once changes nothing.
      w->choice = 0;
      // The question first reads keys in the next update, so the press that chose this cell cannot
      // also answer it.
      w->state = confirmCloseCommandMenu;
      break;
    case COMMAND_STATUS:
      closeUnlessRefused(w, g_menuHooks.openStatusMenu(MENU_SOURCE_PARTY));
      break;
    case COMMAND_MAGIC:
      closeUnlessRefused(w, g_menuHooks.openMagicMenu(MENU_SOURCE_PARTY));
      break;
    case COMMAND_ITEMS:
      closeUnlessRefused(w, g_menuHooks.openItemMenu(MENU_SOURCE_PARTY));
      break;
    case COMMAND_ORDER:
      closeUnlessRefused(w, g_menuHooks.openOrderMenu());
      break;
    case COMMAND_OPTIONS:
      closeUnlessRefused(w, g_menuHooks.openOptions());
      break;
    case COMMAND_MONSTERS:
      closeUnlessRefused(w, openMonsterMenu());
      break;
    default:
      break;
  }
}

void runMonsterCommand(MonsterMenuWork* w, int32_t index) {
  switch (index) {
    case MONSTER_BACK:
      // The field stays paused, because the command grid takes over from this one and no task
      // flags are set.
      w->open = 0;
      openCommandMenu();
      break;
    case MONSTER_STATUS:
      closeUnlessRefused(w, g_menuHooks.openStatusMenu(MENU_SOURCE_ROSTER));
      break;
    case MONSTER_MAGIC:
      closeUnlessRefused(w, g_menuHooks.openMagicMenu(MENU_SOURCE_ROSTER));
      break;
    case MONSTER_ITEMS:
      closeUnlessRefused(w, g_menuHooks.openItemMenu(MENU_SOURCE_ROSTER));
      break;
    case MONSTER_ROSTER:
      // Tested before the hook is called, so with an empty roster the roster screen is not even
      // tried and the grid stays open after the sound.
      if (g_rosterCount > 0)
        closeUnlessRefused(w, g_menuHooks.openRosterScreen());
      else
        requestSound(SOUND_FAIL, 0);
      break;
    default:
      break;
  }
}

}  // namespace

int openCommandMenu() {
  TaskSlot* slot =
      openMenuTask(SLOT_COMMAND_MENU, GROUP_COMMAND_MENU, updateCommandMenu, drawCommandMenu);
  // A taken slot leaves the menu already in it as it was.
  if (!slot) return 0;
  CommandMenuWork* w = taskWork<CommandMenuWork>(slot);
  w->open = 1;
  w->column = w->row = 0;
  w->choice = 0;
  w->state = enterCommandMenu;
  return 1;
}

int openMonsterMenu() {
  TaskSlot* slot =
      openMenuTask(SLOT_MONSTER_MENU, GROUP_MONSTER_MENU, updateMonsterMenu, drawMonsterMenu);
  if (!slot) return 0;
  MonsterMenuWork* w = taskWork<MonsterMenuWork>(slot);
  w->open = 1;
  w->column = w->row = 0;
  w->state = enterMonsterCommands;
  return 1;
}

// Any source other than the party's leads to the monster grid.
void reopenParentMenu(uint32_t source) {
  if (source == MENU_SOURCE_PARTY)
    openCommandMenu();
  else
    openMonsterMenu();
}

// Looks at inUse alone, without the group test of liveMenuWork, so it counts on this slot being
// used for no other kind of task. The pointer is meaningful only while the menu is open.
CommandMenuWork* commandMenuWork() {
  TaskSlot* slot = &g_taskPool[SLOT_COMMAND_MENU];
  return slot->inUse ? taskWork<CommandMenuWork>(slot) : nullptr;
}

MonsterMenuWork* monsterMenuWork() {
  TaskSlot* slot = &g_taskPool[SLOT_MONSTER_MENU];
  return slot->inUse ? taskWork<MonsterMenuWork>(slot) : nullptr;
}

// Spends the first update without reading keys, so a press that opened the grid is not taken as a
// choice in it.
void enterCommandMenu(CommandMenuWork* w) { w->state = chooseMenuCommand; }

void chooseMenuCommand(CommandMenuWork* w) {
  if (keyPressed(KEY_ESCAPE)) {
    // Straight back to the field, without the close question.
    requestSound(SOUND_PUYO, 0);
    w->open = 0;
    // Must go with clearing the open flag: otherwise the grid would vanish and leave the field
    // paused.
    setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
    return;
  }
  if (stepGrid(&w->column, &w->row, COMMAND_GRID_ROWS))
    runCommand(w, cellIndex(w->column, w->row));
  // Runs after the command too; it only touches the cursor, so a state or open flag just set is
  // kept.
  resetFromEmptyCell(&w->column, &w->row, COMMAND_GRID_ROWS);
}

void confirmCloseCommandMenu(CommandMenuWork* w) {
  // Nothing happens until the step reports an answer; until then it only updates the choice.
  if (!menuCursorStep(&w->choice, 2)) return;
  if (w->choice == 0) {
    // Column and row are untouched, so the grid returns with the cursor still on the close
    // command.
    w->state = chooseMenuCommand;
    return;
  }
  w->open = 0;
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
}

void enterMonsterCommands(MonsterMenuWork* w) { w->state = chooseMonsterCommand; }

void chooseMonsterCommand(MonsterMenuWork* w) {
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    // Takes the same path as the Back cell, so Escape here leads to the command grid, not to the
    // field.
    runMonsterCommand(w, MONSTER_BACK);
    return;
  }
  if (stepGrid(&w->column, &w->row, MONSTER_GRID_ROWS))
    runMonsterCommand(w, cellIndex(w->column, w->row));
  resetFromEmptyCell(&w->column, &w->row, MONSTER_GRID_ROWS);
}

// No closing work is passed: whatever has to happen on leaving is done by the state that clears
// the open flag.
void updateCommandMenu(TaskSlot* slot) { updateMenuTask<CommandMenuWork>(slot, nullptr); }

void updateMonsterMenu(TaskSlot* slot) { updateMenuTask<MonsterMenuWork>(slot, nullptr); }

void drawCommandMenu(TaskSlot* slot) {
  const CommandMenuWork* w = taskWork<CommandMenuWork>(slot);
  drawGrid(g_commandCellRects, COMMAND_GRID_ROWS, w->column, w->row);
  // The count is held to 0..PARTY_MAX so the list cannot read beyond the party table.
  drawMemberList(MEMBER_LIST_X, MEMBER_LIST_Y, g_partyTable, std::clamp(g_partyCount, 0, PARTY_MAX));
  // The state pointer itself decides whether the question shows, so a further state that asks it
  // must be added here. Drawn last, it lies over the grid and the member list.
  if (w->state == confirmCloseCommandMenu)
    drawMenuQuestion(CLOSE_QUESTION_FRAME, CLOSE_QUESTION_TITLE, w->choice);
}

void drawMonsterMenu(TaskSlot* slot) {
  const MonsterMenuWork* w = taskWork<MonsterMenuWork>(slot);
  drawGrid(g_monsterCellRects, MONSTER_GRID_ROWS, w->column, w->row);
}
