/*
 * Runs the pause menu of the field as a pool task whose work area holds a state function and a
 * pointer to the row ids. A key check leads to openFieldMenu, which stops the other tasks before
 * it creates this one. One window serves both the main list and the quit question: a confirmed row
 * either swaps ids, frame and title in place or clears open and leaves. Close sets the tasks
 * running again, while the other exits go through g_menuHooks.
 */
#include "menu/field_menu.h"

#include <cstring>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "menu/menu_hooks.h"
#include "render/menu_widgets.h"
#include "sound/sound.h"
#include "state/party.h"

const uint32_t g_mainMenuOptions[FIELD_MENU_MAIN_COUNT] = {
    FIELD_OPTION_CLOSE, FIELD_OPTION_CAMP, FIELD_OPTION_SAVE, FIELD_OPTION_LOAD, FIELD_OPTION_QUIT};
const uint32_t g_quitMenuOptions[FIELD_MENU_QUIT_COUNT] = {FIELD_OPTION_QUIT_NO,
                                                           FIELD_OPTION_QUIT_YES};
const float FIELD_MENU_MAIN_FRAME[4] = {642, 50, 765, 221};
const float FIELD_MENU_MAIN_TITLE[4] = {1, 596, 101, 614};
const float FIELD_MENU_QUIT_FRAME[4] = {767, 311, 897, 430};
const float FIELD_MENU_QUIT_TITLE[4] = {767, 202, 888, 222};

// The two tables differ only in the save row.
const float g_fieldMenuOptionRects[FIELD_OPTION_COUNT][4] = {
    {767, 224, 868, 243}, {769, 289, 850, 309}, {767, 245, 828, 264}, {769, 268, 825, 287},
    {787, 202, 888, 222}, {241, 620, 299, 639}, {301, 620, 340, 638},
};
const float g_fieldMenuOptionRectsNoSave[FIELD_OPTION_COUNT][4] = {
    {767, 224, 868, 243}, {769, 289, 850, 309}, {1342, 251, 1403, 271}, {769, 268, 825, 287},
    {787, 202, 888, 222}, {241, 620, 299, 639}, {301, 620, 340, 638},
};

namespace {

FieldMenuWork* menuWork(TaskSlot* slot) { return taskWork<FieldMenuWork>(slot); }

// The 1 reports the key press alone; it does not depend on createFieldMenuTask finding its slot
// free.
uint32_t openOnShift(uint32_t saveAllowed) {
  if (!keyPressed(KEY_SHIFT)) return 0;
  openFieldMenu(saveAllowed);
  requestSound(SOUND_PAUSE, 0);
  return 1;
}

}  // namespace

uint32_t openFieldMenuOnKey() { return openOnShift(g_saveAllowed != 0 ? 1 : 0); }

uint32_t openFieldMenuOnKeyNoSave() { return openOnShift(0); }

void openFieldMenu(uint32_t saveAllowed) {
  // The order counts: stop everything, let the field view run again, and create the menu last so
  // that the stop does not reach its own task.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  // The water of the field view keeps moving behind the menu.
  setGroupTaskFlags(GROUP_FIELD_VIEW, TASK_FLAGS_RUN_BOTH);
  createFieldMenuTask(FIELD_MENU_MAIN_COUNT, saveAllowed, g_mainMenuOptions, FIELD_MENU_TINT,
                      FIELD_MENU_MAIN_FRAME, FIELD_MENU_MAIN_TITLE);
}

int createFieldMenuTask(uint32_t optionCount, uint32_t saveAllowed, const uint32_t* optionIds,
                        uint32_t tint, const float* frame, const float* title) {
  TaskSlot* slot = openMenuTask(SLOT_FIELD_MENU, GROUP_FIELD_MENU, updateFieldMenu, drawFieldMenu);
  if (!slot) return 0;
  FieldMenuWork* w = menuWork(slot);
  w->open = 1;
  w->x = FIELD_MENU_X;
  w->y = FIELD_MENU_Y;
  w->tint = tint;
  w->saveAllowed = saveAllowed;
  setFieldMenuOptions(w, optionCount, optionIds, frame, title);
  w->state = enterFieldMenu;
  return 1;
}

void setFieldMenuOptions(FieldMenuWork* w, uint32_t optionCount, const uint32_t* optionIds,
                         const float* frame, const float* title) {
  w->optionCount = optionCount;
  // Only the pointer is kept, so the id array must outlive the menu; frame and title are copied,
  // four floats each.
  w->optionIds = optionIds;
  // Quit sits on row 4 of the main list; kept as it was, the cursor would lie past the end of the
  // two-row question.
  w->cursor = 0;
  std::memcpy(w->frame, frame, sizeof w->frame);
  std::memcpy(w->title, title, sizeof w->title);
}

FieldMenuWork* fieldMenuWork() {
  TaskSlot* slot = &g_taskPool[SLOT_FIELD_MENU];
  return slot->inUse ? menuWork(slot) : nullptr;
}

// Reads no key: choosing starts only after this state has run.
void enterFieldMenu(FieldMenuWork* w) { w->state = chooseFieldMenuOption; }

void chooseFieldMenuOption(FieldMenuWork* w) {
  if (!menuCursorStep(&w->cursor, w->optionCount)) return;
  if (w->cursor >= w->optionCount) return;
  // The id decides, not the row: row 1 is the camp in the main list but FIELD_OPTION_QUIT_YES in
  // the quit question.
  switch (w->optionIds[w->cursor]) {
    case FIELD_OPTION_CLOSE:
      w->open = 0;
      setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
      break;
    case FIELD_OPTION_CAMP:
      // The game stays paused under the command menu.
      w->open = 0;
      g_menuHooks.openCommandMenu();
      break;
    case FIELD_OPTION_SAVE:
      if (!w->saveAllowed) {
        // open stays 1 and the state is unchanged, so a refused save leaves the menu up.
        requestSound(SOUND_FAIL, 0);
        break;
      }
      w->open = 0;
      g_menuHooks.openSaveScreen(0, 1);
      break;
    case FIELD_OPTION_LOAD:
      w->open = 0;
      g_menuHooks.openSaveScreen(1, 1);
      break;
    case FIELD_OPTION_QUIT:
      setFieldMenuOptions(w, FIELD_MENU_QUIT_COUNT, g_quitMenuOptions, FIELD_MENU_QUIT_FRAME,
                          FIELD_MENU_QUIT_TITLE);
      break;
    case FIELD_OPTION_QUIT_NO:
      setFieldMenuOptions(w, FIELD_MENU_MAIN_COUNT, g_mainMenuOptions, FIELD_MENU_MAIN_FRAME,
                          FIELD_MENU_MAIN_TITLE);
      break;
    case FIELD_OPTION_QUIT_YES:
      // Frees every task, this menu's slot included.
      g_menuHooks.returnToTitle();
      // w must not be touched from here on, since its slot has been freed.
      break;
    default:
      break;
  }
}

// No close callback is passed: each row that closes the menu has already done its own follow-up.
void updateFieldMenu(TaskSlot* slot) { updateMenuTask<FieldMenuWork>(slot, nullptr); }

void drawFieldMenu(TaskSlot* slot) {
  const FieldMenuWork* w = menuWork(slot);
  // The rows look up their images by option id, so both tables need an entry for every id, even
  // those not listed at the moment.
  const float(*rects)[4] = w->saveAllowed ? g_fieldMenuOptionRects : g_fieldMenuOptionRectsNoSave;
  drawMenuWindow(w->x, w->y, w->cursor, static_cast<int32_t>(w->optionCount), w->tint, w->frame,
                 w->title, rects, FIELD_OPTION_COUNT, w->optionIds);
}
