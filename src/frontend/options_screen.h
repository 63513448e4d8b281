// The options screen (slot 123): six on/off settings flipped with Left and
// Right. Closing stores them, starts or stops the music and re-creates the
// graphics device when a display setting changed. Opened from the title
// (title mode, back to the title on closing) and from the field's command
// menu (field mode, the frozen field runs again on closing).
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr int OPTION_ROW_COUNT = 6;
inline constexpr float OPTIONS_PANEL_Y = 120;

enum OptionsMode : uint32_t {
  OPTIONS_TITLE_MODE = 0,
  OPTIONS_FIELD_MODE = 1,
};

struct OptionsWork;
using OptionsStateFn = void (*)(OptionsWork*);

struct OptionsWork {
  uint32_t alive;
  float panelY;
  int32_t cursor;  // 0..5
  uint32_t mode;   // OptionsMode
  uint32_t* setting[OPTION_ROW_COUNT];
  uint32_t value[OPTION_ROW_COUNT];  // working copies, 0 or 1
  OptionsStateFn state;
};

// 1, or 0 when an options screen exists or slot 123 is taken. Takes working
// copies of the six settings and remembers the three display settings.
int openOptions(float panelY, uint32_t mode);
// The title's action: frees every task and opens the screen in title mode.
void openOptionsFromTitle();
// Music on or off for the mode's piece; a changed display setting
// re-creates the device.
void applyOptions(uint32_t mode);

void runOptions(TaskSlot* slot);
void drawOptionsScreen(TaskSlot* slot);
void drawOptionsPanel(const OptionsWork* work);
void enterOptionsInput(OptionsWork* work);
void handleOptionsInput(OptionsWork* work);
