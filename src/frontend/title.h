// The title screen (slot 121) and what it starts: a new game, quitting, the
// return to the title from anywhere. Its menu has six items in two columns
// and three rows; choosing one frees every task and runs the item's action.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr int TITLE_ITEM_COUNT = 6;
inline constexpr int32_t TITLE_COLUMNS = 2;
inline constexpr int32_t TITLE_ROWS = 3;

struct TitleWork;
using TitleStateFn = void (*)(TitleWork*);
using TitleAction = void (*)();

struct TitleWork {
  uint32_t alive;
  int32_t selected;  // column + 2 * row
  int32_t column;    // 0..1
  int32_t row;       // 0..2
  TitleStateFn state;
};

enum TitleItem : int32_t {
  TITLE_NEW_GAME = 0,
  TITLE_QUIT = 1,
  TITLE_OPTIONS = 2,
  TITLE_LOAD = 3,
  TITLE_PICTURE = 4,
  TITLE_GALLERY = 5,
};

// The action of each item; an item without one cannot be chosen.
extern TitleAction g_titleActions[TITLE_ITEM_COUNT];

// 1, or 0 when slot 121 is taken (nothing else happens then). Plays the
// opening music.
int startTitleScreen();
// Frees every task and opens the title.
void returnToTitle();
// Frees every task and asks before a new game / before quitting.
void askNewGame();
void askQuit();
// Frees every task and ends the game at the end of the frame.
void quitGame();
// The new-game resets, then map 0 with its events and the field music; the
// map's own script brings the party onto the field. When map 0 cannot be
// loaded the title opens again after the loader's message.
void startNewGame();

void runTitleScreen(TaskSlot* slot);
void drawTitleScreen(TaskSlot* slot);
void enterTitleMenu(TitleWork* work);
void handleTitleMenu(TitleWork* work);

// The shell's and the field's title hooks.
void registerFrontendHooks();
