/*
 * Lists the save files and saves to or loads from the chosen one, as a pool task driven by a state
 * function. Control goes from the list to a yes/no question, then to a message plate and back to
 * the list, or out of the screen. The drawing code compares the state pointer itself to choose the
 * question window or the plate. The rows come from a scan that decodes each file, made on opening
 * and again after a save. A load that gets past its checks frees this task too, so the work area
 * must not be touched afterwards.
 */
#include "frontend/save_screen.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/name_plate.h"
#include "field/walkers.h"
#include "frontend/title.h"
#include "platform/platform.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float BACKDROP_TILE[4] = {404, 596, 436, 628};
constexpr float PANEL_RECT[4] = {553, 566, 843, 737};
constexpr float LEVEL_LABEL_RECT[4] = {156, 1187, 177, 1204};
constexpr float YES_NO_FRAME[4] = {167, 913, 339, 1002};
constexpr float ASK_SAVE_RECT[4] = {1220, 248, 1340, 268};
constexpr float ASK_LOAD_RECT[4] = {1220, 273, 1338, 292};
constexpr float ANSWER_RECTS[2][4] = {{241, 620, 299, 639}, {301, 620, 340, 638}};
constexpr uint32_t ANSWER_IDS[2] = {0, 1};
constexpr float SAVE_HEADING_RECT[4] = {767, 127, 901, 152};
constexpr float LOAD_HEADING_RECT[4] = {767, 154, 901, 179};
constexpr float SAVED_PLATE_RECT[4] = {642, 796, 796, 824};
constexpr float NO_DATA_PLATE_RECT[4] = {642, 766, 919, 794};
constexpr float CANNOT_SAVE_PLATE_RECT[4] = {642, 826, 898, 854};
constexpr float SAVE_FAILED_PLATE_RECT[4] = {750, 1072, 1008, 1100};
constexpr float CORNER_LABEL_RECT[4] = {0, 1100, 174, 1125};
constexpr float EMPTY_PLATE_RECT[4] = {642, 856, 888, 877};
// The signs after the year, month, day, hour and minute.
constexpr float TIME_SIGN_RECTS[5][4] = {
    {799, 804, 819, 824}, {821, 804, 837, 823}, {840, 804, 854, 823},
    {857, 804, 877, 824}, {881, 804, 901, 824},
};

constexpr float LIST_X = 20, PANEL_Y = 120, RIGHT_PANEL_X = 340, LEVEL_X = 540;
constexpr float CURSOR_X = 24, CURSOR_Y = 144, ROW_Y = 143, ROW_SPACING = 28;
constexpr float NUMBER_X = 36, TIME_X = 44, PLATE_X = 348;
constexpr float ASK_X = 247, ASK_Y = 160, HEADING_Y = 90, MESSAGE_Y = 180;
constexpr float CORNER_X = 4, CORNER_Y = 4, TIME_INDENT = 8;

SaveScreenWork* screenWork(TaskSlot* slot) { return taskWork<SaveScreenWork>(slot); }

void drawUiCentred(const float* rect, float y) {
  drawImageCentredX(rect, y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}


// Leaves the screen: the frozen field runs again, or the title opens.
void closeSaveScreen(SaveScreenWork* w) {
  // Only marks the task as finished; the slot itself is not released here.
  w->alive = 0;
  if (w->fromField)
    setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  else
    startTitleScreen();
}

// A message plate waits for Return or Z, then the list is back.
void backToListOnConfirm(SaveScreenWork* w) {
  if (!confirmKeyPressed()) return;
  requestSound(SOUND_PUYO, 0);
  w->state = handleSaveSlotList;
}

void confirmLoad(SaveScreenWork* w) {
  // Reads the file afresh and does not rely on w->exists, so a file removed since the scan ends at
  // the no-data plate.
  if (saveFileExists(w->cursor)) {
    // Done or broken, every task is gone, this screen with them.
    if (tryLoadSaveFile(w->cursor) != LOAD_REFUSED) return;
  }
  // Reached for a missing or refused file. Neither touches the current game, so this task and its
  // work area still stand.
  w->state = waitNoDataMessage;
  requestSound(SOUND_FAIL, 0);
}

void confirmSave(SaveScreenWork* w) {
  // Tested before writing, so a forbidden place leaves the file alone. This refusal leads out of
  // the screen on confirm, while a failed write leads back to the list.
  if (isSaveForbiddenHere()) {
    w->state = waitCannotSaveMessage;
    requestSound(SOUND_FAIL, 0);
    return;
  }
  // The place allows it but the file could not be written (any old one is
  // kept): the player may try again or another file.
  if (!writeSaveFile(w->cursor)) {
    w->state = waitSaveFailedMessage;
    requestSound(SOUND_FAIL, 0);
    return;
  }
  // Brings the row up to date with the new map, level and time while the plate is shown.
  scanSaveFiles(w);
  w->state = waitSavedMessage;
  requestSound(SOUND_SAVE, 0);
}

}  // namespace

int openSaveScreen(int32_t mode, int32_t fromField) {
  if (taskGroupExists(GROUP_SAVE_LOAD_SCREEN)) return 0;
  TaskSlot* slot = takeTaskSlot(SLOT_SAVE_LOAD_SCREEN);
  if (!slot) return 0;
  startTask(slot, GROUP_SAVE_LOAD_SCREEN, updateSaveScreen, drawSaveScreen);
  SaveScreenWork* w = screenWork(slot);
  w->alive = 1;
  // Any value other than load counts as save, so later code needs to compare with SAVE_MODE_LOAD
  // only.
  w->mode = mode == SAVE_MODE_LOAD ? SAVE_MODE_LOAD : SAVE_MODE_SAVE;
  w->fromField = fromField != 0 ? 1 : 0;
  w->cursor = 0;
  w->answer = 0;
  w->state = enterSaveSlotList;
  scanSaveFiles(w);
  return 1;
}

void openLoadFromTitle() {
  // Also frees an earlier save screen, which would otherwise make openSaveScreen refuse.
  killAllTasks();
  openSaveScreen(SAVE_MODE_LOAD, 0);
}

int openSaveScreenFromField(int32_t mode) { return openSaveScreen(mode, 1); }

void updateSaveScreen(TaskSlot* slot) { runStateTask<SaveScreenWork>(slot); }

void scanSaveFiles(SaveScreenWork* w) {
  platform::Files* files = platform::g_platform.files;
  for (int32_t n = 0; n < SAVE_FILE_COUNT; ++n) {
    // Cleared first, so a file that fails to decode leaves its row marked empty. Map, level and
    // time may then be old, and drawing skips them.
    w->exists[n] = 0;
    SaveGame game;
    if (!readSaveFile(n, game)) continue;
    w->exists[n] = 1;
    w->map[n] = game.map;
    w->level[n] = game.leaderLevel;
    char name[SAVE_NAME_SIZE];
    saveFileName(n, name);
    platform::LocalTime time{};
    // The time is replaced only when it can be read; the row counts as existing either way.
    if (files && files->lastWriteTime(name, time)) w->time[n] = time;
  }
}

int saveFileExists(int32_t n) {
  SaveGame game;
  return readSaveFile(n, game) ? 1 : 0;
}

int isSaveForbiddenHere() {
  const WalkerWork* leader = leaderWalker();
  // Without a leader there is no place to judge, so saving is refused.
  if (!leader) return 1;
  const int32_t cell = cellIndexAt(leader->x, leader->z);
  // Only a cell with an event value above 0 forbids saving. A position without a cell, or a map
  // without an event table, allows it.
  return cell >= 0 && g_mapEventCells && g_mapEventCells[cell] > 0 ? 1 : 0;
}

void enterSaveSlotList(SaveScreenWork* w) { w->state = handleSaveSlotList; }

void handleSaveSlotList(SaveScreenWork* w) {
  if (keyPressed(KEY_UP)) {
    // Wraps at both ends: Up from file 0 goes to file 4, Down from file 4 to file 0.
    w->cursor = w->cursor <= 0 ? SAVE_FILE_COUNT - 1 : w->cursor - 1;
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_DOWN)) {
    w->cursor = w->cursor >= SAVE_FILE_COUNT - 1 ? 0 : w->cursor + 1;
    requestSound(SOUND_PUYO, 0);
  } else if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    // Each question starts on answer 0, which leads back to the list, so pressing confirm twice
    // neither saves nor loads.
    w->answer = 0;
    w->state = handleSaveYesNo;
  } else if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    closeSaveScreen(w);
  }
}

void handleSaveYesNo(SaveScreenWork* w) {
  if (keyPressed(KEY_UP)) {
    // With two answers, Up and Down both switch to the other one.
    w->answer = w->answer <= 0 ? 1 : w->answer - 1;
    requestSound(SOUND_PUYO, 0);
    return;
  }
  if (keyPressed(KEY_DOWN)) {
    w->answer = w->answer >= 1 ? 0 : w->answer + 1;
    requestSound(SOUND_PUYO, 0);
    return;
  }
  if (!confirmKeyPressed()) return;
  requestSound(SOUND_PUYO, 0);
  if (w->answer != 1) {
    w->state = handleSaveSlotList;
  } else if (w->mode == SAVE_MODE_LOAD) {
    confirmLoad(w);
  } else {
    confirmSave(w);
  }
}

// This and the next two share one body but must stay separate functions: drawSaveScreen tells the
// plates apart by comparing the state pointer.
void waitSavedMessage(SaveScreenWork* w) { backToListOnConfirm(w); }

void waitNoDataMessage(SaveScreenWork* w) { backToListOnConfirm(w); }

void waitSaveFailedMessage(SaveScreenWork* w) { backToListOnConfirm(w); }

void waitCannotSaveMessage(SaveScreenWork* w) {
  if (!confirmKeyPressed()) return;
  requestSound(SOUND_PUYO, 0);
  closeSaveScreen(w);
}

void drawSaveTime(float x, float y, uint32_t exists, const platform::LocalTime& t) {
  float pen = x + TIME_INDENT;
  if (!exists) {
    drawUiImage(pen, y, EMPTY_PLATE_RECT);
    return;
  }
  const int32_t parts[5] = {t.year, t.month, t.day, t.hour, t.minute};
  for (int i = 0; i < 5; ++i) {
    // Each call returns the width to move the pen by, so a sign follows its number closely whether
    // that has one digit or four.
    pen += drawNumber(pen, y, parts[i]);
    pen += drawImageExact(pen, y, TIME_SIGN_RECTS[i], UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE,
                          g_uiAtlas);
  }
}

void drawSaveScreen(TaskSlot* slot) {
  const SaveScreenWork* w = screenWork(slot);
  const bool loading = w->mode == SAVE_MODE_LOAD;
  // Opened from the field, the screen paints no backdrop and its panels go over what is already
  // drawn.
  if (!w->fromField)
    fillScreenWithTile(BACKDROP_TILE[0], BACKDROP_TILE[1], BACKDROP_TILE[2], BACKDROP_TILE[3]);
  drawUiImage(LIST_X, PANEL_Y, PANEL_RECT);
  drawUiImage(RIGHT_PANEL_X, PANEL_Y, PANEL_RECT);
  drawUiImage(LEVEL_X, PANEL_Y, LEVEL_LABEL_RECT);
  // Uses the same spacing as the rows: cursor 2 lies at 144 + 56 = 200, one unit below its row's
  // 199.
  drawUiImage(CURSOR_X, CURSOR_Y + ROW_SPACING * static_cast<float>(w->cursor), MENU_CURSOR_RECT);
  for (int32_t n = 0; n < SAVE_FILE_COUNT; ++n) {
    const float y = ROW_Y + ROW_SPACING * static_cast<float>(n);
    // Files count from 0 but are shown from 1, so save0.dat is number 1.
    drawNumber(NUMBER_X, y, n + 1);
    drawSaveTime(TIME_X, y, w->exists[n], w->time[n]);
    // An empty row stops here, because its map and level may be left over from an earlier scan.
    if (!w->exists[n]) continue;
    drawMapNamePlate(PLATE_X, y, w->map[n]);
    drawNumber(LEVEL_X, y + 1, w->level[n]);
  }
  if (w->state == handleSaveYesNo)
    drawMenuWindow(ASK_X, ASK_Y, static_cast<uint32_t>(w->answer), 2, WHITE, YES_NO_FRAME,
                   loading ? ASK_LOAD_RECT : ASK_SAVE_RECT, ANSWER_RECTS, 2, ANSWER_IDS);
  drawUiCentred(loading ? LOAD_HEADING_RECT : SAVE_HEADING_RECT, HEADING_Y);
  if (w->state == waitSavedMessage)
    drawUiCentred(SAVED_PLATE_RECT, MESSAGE_Y);
  else if (w->state == waitNoDataMessage)
    drawUiCentred(NO_DATA_PLATE_RECT, MESSAGE_Y);
  else if (w->state == waitCannotSaveMessage)
    drawUiCentred(CANNOT_SAVE_PLATE_RECT, MESSAGE_Y);
  else if (w->state == waitSaveFailedMessage)
    drawUiCentred(SAVE_FAILED_PLATE_RECT, MESSAGE_Y);
  drawUiImage(CORNER_X, CORNER_Y, CORNER_LABEL_RECT);
}
