// The team switch (command 7 of the characters): up to four captured
// monsters are picked on a 3 x 4 grid of the roster, confirmed, copied into
// the monster team, and the character team leaves the arena for them. The
// same grid serves the release of roster entries while recruiting.
#pragma once

#include <cstdint>

#include "state/party.h"

struct BattleUnit;
struct EventRunnerWork;

inline constexpr int32_t TEAM_GRID_COLUMNS = 3;
inline constexpr int32_t TEAM_GRID_ROWS = 4;
inline constexpr int32_t TEAM_GRID_CELLS = TEAM_GRID_COLUMNS * TEAM_GRID_ROWS;
inline constexpr int32_t TEAM_CELL_OK = -2;
inline constexpr int32_t TEAM_CELL_CANCEL = -1;
// The cells in grid order (row * 3 + column): a number is a roster entry.
inline constexpr int32_t TEAM_GRID_LAYOUT[TEAM_GRID_CELLS] = {TEAM_CELL_OK, 0, 1, TEAM_CELL_CANCEL,
                                                              2, 3, 4, 5, 6, 7, 8, 9};

struct TeamSwitchMenu {
  int32_t column, row;
  uint32_t yesNoCursor;
  int32_t cells[TEAM_GRID_CELLS];
};
extern TeamSwitchMenu g_teamSwitchMenu;

// The cell under the cursor, or the cancel cell for a cursor out of place.
int32_t teamSwitchCell(const TeamSwitchMenu* menu);

// The cursor on the OK cell, the cells laid out, every pick cleared.
void resetTeamSwitchMenu();
// Right / Left move the column, Down / Up the row, each wrapping, with
// sound 0: 1 when the cursor moved this frame.
uint32_t moveTeamGridCursor(TeamSwitchMenu* menu);

// Unit states.
void openTeamSwitchMenu(BattleUnit* unit);
void runTeamSwitchMenu(BattleUnit* unit);
void confirmTeamSwitch(BattleUnit* unit);

void handleTeamSwitchConfirm(BattleUnit* unit);
void clearRosterChoices();
uint32_t isTeamChoiceFull();
int32_t countChosenMonsters();
void commitTeamSwitch(BattleUnit* unit);
void copyChosenMonstersToTeam();

void drawTeamSwitchMenu(const BattleUnit* unit);
void drawTeamSwitchGrid(const TeamSwitchMenu* menu);
void drawTeamSwitchHelpLine();
void drawTeamSwitchPrompt(const BattleUnit* unit);
void drawRosterEntryNumbers(float x, float y, int32_t entry);

// A fresh copy of monster table record `id` into the first free roster
// entry, as a captured monster; 1, or 0 when the roster is full or the id
// names no monster.
uint32_t addTableMonsterToRoster(uint32_t id);
// Script command 49 (monster id): the monster joins the roster. The way a
// new game gets captured monsters before it can recruit them.
void handleJoinRosterOp(EventRunnerWork* runner);

// Command 7, the display's rows of its states and script command 49.
void registerTeamSwitchCommand();
