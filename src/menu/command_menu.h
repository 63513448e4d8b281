// The camp command menu (slot 125) and the monster menu (slot 130): two
// grids of commands over the paused field. The command menu leads to the
// party's camp menus, the options and the monster menu; the monster menu
// leads to the same menus over the captured monsters and to the roster.
// Every camp menu returns to one of the two when it closes.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "menu/camp_menu.h"

inline constexpr int32_t COMMAND_GRID_COLUMNS = 2;
inline constexpr int32_t COMMAND_GRID_ROWS = 4;
inline constexpr int32_t MONSTER_GRID_ROWS = 3;

// Grid cells by index (column + 2 * row).
enum CommandCell : int32_t {
  COMMAND_CLOSE = 0,
  COMMAND_STATUS = 1,
  COMMAND_MAGIC = 2,
  COMMAND_ITEMS = 3,
  COMMAND_ORDER = 4,
  COMMAND_OPTIONS = 5,
  COMMAND_MONSTERS = 6,
  COMMAND_NONE = 7,
};
enum MonsterCell : int32_t {
  MONSTER_BACK = 0,
  MONSTER_STATUS = 1,
  MONSTER_MAGIC = 2,
  MONSTER_ITEMS = 3,
  MONSTER_ROSTER = 4,
  MONSTER_NONE = 5,
};

struct CommandMenuWork {
  uint32_t open;  // 1 while the menu runs
  int32_t column;  // 0 or 1
  int32_t row;     // 0..3
  uint32_t choice;  // cursor of the close question
  MenuStateFn<CommandMenuWork> state;
};

struct MonsterMenuWork {
  uint32_t open;
  int32_t column;  // 0 or 1
  int32_t row;     // 0..2
  MenuStateFn<MonsterMenuWork> state;
};

// The cell images by index; the last cell of each grid is a blank.
extern const float g_commandCellRects[COMMAND_GRID_COLUMNS * COMMAND_GRID_ROWS][4];
extern const float g_monsterCellRects[COMMAND_GRID_COLUMNS * MONSTER_GRID_ROWS][4];

// 1, or 0 when the slot is taken. The cursor starts on the first cell.
int openCommandMenu();
int openMonsterMenu();
// What a member menu returns to when it closes: the command menu over the
// party (source 0), the monster menu over the roster.
void reopenParentMenu(uint32_t source);
// The live menus, or null.
CommandMenuWork* commandMenuWork();
MonsterMenuWork* monsterMenuWork();

void enterCommandMenu(CommandMenuWork* work);
void chooseMenuCommand(CommandMenuWork* work);
void confirmCloseCommandMenu(CommandMenuWork* work);
void enterMonsterCommands(MonsterMenuWork* work);
void chooseMonsterCommand(MonsterMenuWork* work);

void updateCommandMenu(TaskSlot* slot);
void updateMonsterMenu(TaskSlot* slot);
void drawCommandMenu(TaskSlot* slot);
void drawMonsterMenu(TaskSlot* slot);
