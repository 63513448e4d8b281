#include "menu/menu_hooks.h"

#include "core/task_pool.h"
#include "field/boat.h"
#include "field/walkers.h"
#include "menu/command_menu.h"
#include "menu/field_menu.h"

namespace {
void noTitle() {}
// Until a screen exists, choosing it lets the paused field run again.
int noSaveScreen(int32_t, int32_t) {
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  return 0;
}
void commandMenu() { openCommandMenu(); }
// A screen not built yet counts as opened, so the menu that called it
// closes and the paused field runs again.
int noScreen() {
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  return 1;
}
int noMemberMenu(uint32_t) { return noScreen(); }
int openFieldMenuFromLeader() { return static_cast<int>(openFieldMenuOnKey()); }
int openFieldMenuFromBoat() { return static_cast<int>(openFieldMenuOnKeyNoSave()); }
}  // namespace

MenuHooks defaultMenuHooks() {
  return MenuHooks{noTitle,      noSaveScreen,  commandMenu, noScreen,        noMemberMenu,
                   noMemberMenu, noMemberMenu,  noScreen,    noScreen};
}

MenuHooks g_menuHooks = defaultMenuHooks();

void registerMenuHooks() {
  g_walkerHooks.openFieldMenuOnKey = openFieldMenuFromLeader;
  g_boatHooks.openFieldMenuOnKeyNoSave = openFieldMenuFromBoat;
}
