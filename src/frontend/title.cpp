/*
 * Runs the title menu as one task and hands over to whatever the player picks. startTitleScreen
 * fills the task's work; updates then run the state held there, and drawing only reads it. A
 * choice empties the task pool before its action runs, so the action can take the slots it needs.
 * The two questions lead back through returnToTitle or on to startNewGame or quitGame.
 * registerFrontendHooks gives the shell, field and menu code their way to these screens.
 */
#include "frontend/title.h"

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_slots.h"
#include "field/field_hooks.h"
#include "field/map_data.h"
#include "frontend/confirm_box.h"
#include "frontend/model_gallery.h"
#include "frontend/options_screen.h"
#include "frontend/picture_screen.h"
#include "frontend/save_screen.h"
#include "menu/menu_hooks.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float LOGO_RECT[4] = {1641, 275, 2047, 404};
constexpr float CAPTION_RECT[4] = {423, 1496, 554, 1509};
constexpr float MENU_PANEL_RECT[4] = {0, 645, 368, 737};
constexpr float HIGHLIGHT_RECT[4] = {370, 709, 551, 737};
constexpr float ASK_NEW_GAME_RECT[4] = {370, 687, 492, 707};
constexpr float ASK_QUIT_RECT[4] = {767, 202, 888, 222};
constexpr float LOGO_Y = 4, MENU_PANEL_Y = 150, CAPTION_X = 2, CAPTION_Y = 465;
// Items are centred in cells of this width.
constexpr float ITEM_CELL_WIDTH = 184;

struct TitleItemLook {
  float cellX, cellY;
  float image[4];
};
constexpr TitleItemLook ITEM_LOOKS[TITLE_ITEM_COUNT] = {
    {138, 152, {370, 631, 505, 657}},   {321, 152, {370, 659, 503, 685}},
    {138, 182, {768, 38, 903, 63}},     {321, 182, {768, 66, 845, 91}},
    {138, 212, {591, 1202, 643, 1228}}, {321, 212, {649, 1203, 729, 1228}},
};

TitleWork* titleWork(TaskSlot* slot) { return taskWork<TitleWork>(slot); }

void startTitleFromShell() { startTitleScreen(); }

}  // namespace

// Indexed by column + 2 * row, as ITEM_LOOKS is; the two orders must match, or an item would run
// another item's action.
TitleAction g_titleActions[TITLE_ITEM_COUNT] = {
    askNewGame, askQuit, openOptionsFromTitle, openLoadFromTitle, openPictureScreen, openGalleryFromTitle,
};

int startTitleScreen() {
  TaskSlot* slot = takeTaskSlot(SLOT_TITLE_SCREEN);
  if (!slot) return 0;
  startTask(slot, GROUP_TITLE_SCREEN, runTitleScreen, drawTitleScreen);
  TitleWork* w = titleWork(slot);
  w->alive = 1;
  w->selected = 0;
  w->column = 0;
  w->row = 0;
  w->state = enterTitleMenu;
  playMusic(MUSIC_OPENING);
  return 1;
}

// Emptying the pool first frees the title's own slot too, so startTitleScreen can take it even if
// a title was still open.
void returnToTitle() {
  killAllTasks();
  startTitleScreen();
}

void askNewGame() {
  killAllTasks();
  // The first callback backs out to the title, the second goes ahead; swapping them would start a
  // game on a refusal.
  openConfirmBox(returnToTitle, startNewGame, ASK_NEW_GAME_RECT[0], ASK_NEW_GAME_RECT[1],
                 ASK_NEW_GAME_RECT[2], ASK_NEW_GAME_RECT[3]);
}

void askQuit() {
  killAllTasks();
  openConfirmBox(returnToTitle, quitGame, ASK_QUIT_RECT[0], ASK_QUIT_RECT[1], ASK_QUIT_RECT[2],
                 ASK_QUIT_RECT[3]);
}

void quitGame() {
  killAllTasks();
  g_running = 0;
}

void startNewGame() {
  resetNewGameState();
  clearMapBuffers();
  // The field music waits for a successful load. On failure returnToTitle clears the pool and the
  // title starts its own music.
  if (loadMapAndEvents(MAP_PACK_FILE, EVENT_PACK_FILE)) {
    playMusic(MUSIC_FIELD);
    return;
  }
  // Without map 0 there is nothing to play: back to the title.
  returnToTitle();
}

void runTitleScreen(TaskSlot* slot) { runStateTask<TitleWork>(slot); }

// Reads no input itself, so a key pressed during this call cannot choose an item.
void enterTitleMenu(TitleWork* w) { w->state = handleTitleMenu; }

void handleTitleMenu(TitleWork* w) {
  bool confirm = false;
  // One chain, so a frame makes at most one move, and a confirm press counts only when no
  // direction was pressed.
  if (keyPressed(KEY_RIGHT)) {
    w->column = w->column >= TITLE_COLUMNS - 1 ? 0 : w->column + 1;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_LEFT)) {
    w->column = w->column <= 0 ? TITLE_COLUMNS - 1 : w->column - 1;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_DOWN)) {
    w->row = w->row >= TITLE_ROWS - 1 ? 0 : w->row + 1;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_UP)) {
    w->row = w->row <= 0 ? TITLE_ROWS - 1 : w->row - 1;
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    confirm = true;
  }
  // Column 1 in row 2 gives 1 + 2 * 2 = 5, the last item.
  w->selected = w->column + TITLE_COLUMNS * w->row;
  if (!confirm || w->selected < 0 || w->selected >= TITLE_ITEM_COUNT) return;
  TitleAction action = g_titleActions[w->selected];
  if (!action) return;
  w->alive = 0;
  requestSound(SOUND_PUYO, 0);
  // The action was copied out of the table beforehand, and w must not be used from here on because
  // its slot is freed.
  killAllTasks();
  action();
}

void drawTitleScreen(TaskSlot* slot) {
  const TitleWork* w = titleWork(slot);
  drawUiRectAt(0, 0, 0, 0, 640, 480);
  drawImageCentredX(LOGO_RECT, LOGO_Y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  drawUiImage(CAPTION_X, CAPTION_Y, CAPTION_RECT);
  drawImageCentredX(MENU_PANEL_RECT, MENU_PANEL_Y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  for (int i = 0; i < TITLE_ITEM_COUNT; ++i) {
    const TitleItemLook& item = ITEM_LOOKS[i];
    // Drawn before the item's image, which would otherwise be covered.
    if (i == w->selected) drawUiImage(item.cellX, item.cellY, HIGHLIGHT_RECT);
    // An image 135 wide in a cell at x 138 starts at 138 + (184 - 135) / 2 = 162.5.
    const float width = item.image[2] - item.image[0];
    drawUiImage(item.cellX + (ITEM_CELL_WIDTH - width) / 2, item.cellY, item.image);
  }
}

namespace {
// The command menu's options entry: the panel at its usual height, and the
// frozen field runs again when the screen closes.
int openOptionsFromField() { return openOptions(OPTIONS_PANEL_Y, OPTIONS_FIELD_MODE); }
}  // namespace

void registerFrontendHooks() {
  g_shellHooks.startTitleScreen = startTitleFromShell;
  g_fieldHooks.startTitleScreen = startTitleScreen;
  g_menuHooks.returnToTitle = returnToTitle;
  g_menuHooks.openSaveScreen = openSaveScreen;
  g_menuHooks.openOptions = openOptionsFromField;
}
