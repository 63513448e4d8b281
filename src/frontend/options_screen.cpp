/*
 * Runs a settings panel as one pool task: the update callback calls the current state function,
 * the draw callback paints the panel, and both use the work area in the slot. Left and Right flip
 * working copies taken on opening; the globals behind them are written on closing, and the music
 * and the graphics device are brought into line right after that. The device check compares with
 * values remembered on opening, so openOptions has to come before applyOptions. Closing then leads
 * to the title or back to the field, depending on the mode.
 */
#include "frontend/options_screen.h"

#include "core/keyboard.h"
#include "core/settings.h"
#include "core/task_slots.h"
#include "frontend/title.h"
#include "render/device.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float PANEL_RECT[4] = {0, 1768, 640, 2047};
constexpr float CAPTION_RECT[4] = {1315, 206, 1740, 226};
constexpr float BACKDROP_TILE[4] = {404, 596, 436, 628};
constexpr float CAPTION_DY = 208;
constexpr float FIRST_ROW_DY = 32, ROW_SPACING = 25;
constexpr float LABEL_X = 100, CURSOR_X = 80, VALUE_X = 400;

struct OptionRowLook {
  float label[4];
  float value[2][4];  // for the working copy 0 and 1
};
// Indexed by row like the settings array in openOptions, so both lists must keep the same order.
constexpr OptionRowLook ROW_LOOKS[OPTION_ROW_COUNT] = {
    {{1236, 161, 1336, 180}, {{1340, 162, 1479, 181}, {1481, 162, 1580, 181}}},
    {{1583, 161, 1719, 181}, {{1726, 161, 1763, 180}, {1697, 185, 1733, 204}}},
    {{1222, 205, 1312, 222}, {{1532, 185, 1610, 204}, {1614, 185, 1693, 204}}},
    {{1325, 183, 1399, 203}, {{1403, 183, 1484, 203}, {1492, 183, 1528, 203}}},
    {{1238, 183, 1322, 203}, {{1403, 183, 1484, 203}, {1492, 183, 1528, 203}}},
    {{1220, 294, 1356, 314}, {{1241, 316, 1323, 336}, {1241, 338, 1337, 358}}},
};

OptionsWork* optionsWork(TaskSlot* slot) { return taskWork<OptionsWork>(slot); }

}  // namespace

int openOptions(float panelY, uint32_t mode) {
  if (taskGroupExists(GROUP_OPTIONS_SCREEN)) return 0;
  TaskSlot* slot = takeTaskSlot(SLOT_OPTIONS_SCREEN);
  if (!slot) return 0;
  startTask(slot, GROUP_OPTIONS_SCREEN, runOptions, drawOptionsScreen);
  OptionsWork* w = optionsWork(slot);
  w->alive = 1;
  w->panelY = panelY;
  w->mode = mode;
  w->cursor = 0;
  uint32_t* settings[OPTION_ROW_COUNT] = {&g_windowed, &g_vsync,     &g_depth24,
                                          &g_musicOn,  &g_effectsOn, &g_battleOption};
  for (int i = 0; i < OPTION_ROW_COUNT; ++i) {
    w->setting[i] = settings[i];
    // A switch holds 0 or 1; anything else counts as on.
    w->value[i] = *settings[i] != 0 ? 1 : 0;
  }
  w->state = enterOptionsInput;
  // The baseline for applyOptions, which re-creates the device when one of these three differs at
  // closing.
  g_prevWindowed = g_windowed;
  g_prevVsync = g_vsync;
  g_prevDepth24 = g_depth24;
  return 1;
}

void openOptionsFromTitle() {
  killAllTasks();
  openOptions(OPTIONS_PANEL_Y, OPTIONS_TITLE_MODE);
}

void applyOptions(uint32_t mode) {
  // Tests for exactly 1, which fits the 0 or 1 that the working copies store on closing.
  if (g_musicOn == 1)
    playMusic(mode == OPTIONS_FIELD_MODE ? MUSIC_FIELD : MUSIC_OPENING);
  else
    stopMusic();
  // Vsync 0 on opening and 1 on closing re-creates the device; flipped twice it ends equal and the
  // device stays.
  if (g_windowed != g_prevWindowed || g_vsync != g_prevVsync || g_depth24 != g_prevDepth24)
    recreateDevice();
}

void runOptions(TaskSlot* slot) {
  OptionsWork* w = optionsWork(slot);
  if (w->state) w->state(w);
  // The state call above can clear alive, so closing takes effect in the same update.
  if (w->alive != 0) return;
  slot->inUse = 0;
  // Field mode needs nothing here, because the input handler has already set the other tasks
  // running.
  if (w->mode == OPTIONS_TITLE_MODE) startTitleScreen();
}

void drawOptionsScreen(TaskSlot* slot) {
  const OptionsWork* w = optionsWork(slot);
  if (w->mode == OPTIONS_TITLE_MODE)
    fillScreenWithTile(BACKDROP_TILE[0], BACKDROP_TILE[1], BACKDROP_TILE[2], BACKDROP_TILE[3]);
  drawOptionsPanel(w);
}

void drawOptionsPanel(const OptionsWork* w) {
  const float py = w->panelY;
  drawUiImage(0, py, PANEL_RECT);
  drawImageCentredX(CAPTION_RECT, py + CAPTION_DY, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  for (int i = 0; i < OPTION_ROW_COUNT; ++i) {
    // With the panel at 120, row 2 lies at 120 + 32 + 50 = 202.
    const float y = py + FIRST_ROW_DY + ROW_SPACING * static_cast<float>(i);
    drawUiImage(LABEL_X, y, ROW_LOOKS[i].label);
    if (i == w->cursor) drawUiImage(CURSOR_X, y, MENU_CURSOR_RECT);
    drawUiImage(VALUE_X, y, ROW_LOOKS[i].value[w->value[i] == 0 ? 0 : 1]);
  }
}

void enterOptionsInput(OptionsWork* w) { w->state = handleOptionsInput; }

void handleOptionsInput(OptionsWork* w) {
  // The cursor indexes value below, so it is brought into range before any key is handled.
  if (w->cursor < 0 || w->cursor >= OPTION_ROW_COUNT) w->cursor = 0;
  if (keyPressed(KEY_UP)) {
    // Wraps at both ends: Up from row 0 goes to row 5, Down from row 5 to row 0.
    w->cursor = w->cursor <= 0 ? OPTION_ROW_COUNT - 1 : w->cursor - 1;
  } else if (keyPressed(KEY_DOWN)) {
    w->cursor = w->cursor >= OPTION_ROW_COUNT - 1 ? 0 : w->cursor + 1;
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_RIGHT)) {
    uint32_t& v = w->value[w->cursor];
    v = v == 0 ? 1 : 0;
  } else if (keyPressed(KEY_ESCAPE) || keyPressed(KEY_RETURN) || keyPressed(KEY_Z)) {
    // Escape keeps the changes like the other two.
    for (int i = 0; i < OPTION_ROW_COUNT; ++i) *w->setting[i] = w->value[i];
    // Has to follow the loop that stores the values, because applyOptions reads the globals and
    // not the working copies.
    applyOptions(w->mode);
    w->alive = 0;
    if (w->mode == OPTIONS_FIELD_MODE) setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  } else {
    // Leaves before the sound, which the handled keys share.
    return;
  }
  requestSound(SOUND_PUYO, 0);
}
