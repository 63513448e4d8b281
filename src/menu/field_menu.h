// The field menu (slot 120): the small window that Shift opens over the
// paused field, with close, the camp commands, save, load and quit. Quit
// turns the same window into a two-row question whose second answer
// returns to the title screen.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "menu/camp_menu.h"

inline constexpr float FIELD_MENU_X = 2, FIELD_MENU_Y = 120;
inline constexpr uint32_t FIELD_MENU_TINT = 0x64FFFFFF;
inline constexpr uint32_t FIELD_MENU_MAIN_COUNT = 5, FIELD_MENU_QUIT_COUNT = 2;

// The option ids of the rows.
enum FieldMenuOption : uint32_t {
  FIELD_OPTION_CLOSE = 0,
  FIELD_OPTION_CAMP = 1,
  FIELD_OPTION_SAVE = 2,
  FIELD_OPTION_LOAD = 3,
  FIELD_OPTION_QUIT = 4,
  FIELD_OPTION_QUIT_NO = 5,
  FIELD_OPTION_QUIT_YES = 6,
  FIELD_OPTION_COUNT = 7,
};

extern const uint32_t g_mainMenuOptions[FIELD_MENU_MAIN_COUNT];
extern const uint32_t g_quitMenuOptions[FIELD_MENU_QUIT_COUNT];
// Window and title images of the main list and of the quit question.
extern const float FIELD_MENU_MAIN_FRAME[4], FIELD_MENU_MAIN_TITLE[4];
extern const float FIELD_MENU_QUIT_FRAME[4], FIELD_MENU_QUIT_TITLE[4];
// The option images by id; the second table greys out saving.
extern const float g_fieldMenuOptionRects[FIELD_OPTION_COUNT][4];
extern const float g_fieldMenuOptionRectsNoSave[FIELD_OPTION_COUNT][4];

struct FieldMenuWork {
  uint32_t open;  // 1 while the menu runs
  float x, y;
  uint32_t optionCount;
  uint32_t cursor;
  const uint32_t* optionIds;
  float frame[4];
  uint32_t tint;
  float title[4];
  MenuStateFn<FieldMenuWork> state;
  uint32_t saveAllowed;
};

// The leader's check while it stands on a cell: Shift pressed this frame
// opens the menu (saving as g_saveAllowed says) with sound 1 and gives 1.
uint32_t openFieldMenuOnKey();
// The same while sailing, always without saving.
uint32_t openFieldMenuOnKeyNoSave();
// Stops every task's update but the field view's and creates the menu.
void openFieldMenu(uint32_t saveAllowed);
// 1, or 0 when slot 120 is taken (nothing is created then).
int createFieldMenuTask(uint32_t optionCount, uint32_t saveAllowed, const uint32_t* optionIds,
                        uint32_t tint, const float* frame, const float* title);
// Replaces the rows, the frame and the title; the cursor goes to row 0.
void setFieldMenuOptions(FieldMenuWork* work, uint32_t optionCount, const uint32_t* optionIds,
                         const float* frame, const float* title);
// The live field menu, or null.
FieldMenuWork* fieldMenuWork();

void enterFieldMenu(FieldMenuWork* work);
void chooseFieldMenuOption(FieldMenuWork* work);
void updateFieldMenu(TaskSlot* slot);
void drawFieldMenu(TaskSlot* slot);
