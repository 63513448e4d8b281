#include "menu/menu_hooks.h"

#include "core/task_pool.h"
#include "field/boat.h"
#include "field/walkers.h"
#include "menu/field_menu.h"

namespace {
void noTitle() {}
// Until a screen exists, choosing it lets the paused field run again.
int noSaveScreen(int32_t, int32_t) {
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  return 0;
}
void noCommandMenu() { setAllTaskFlags(TASK_FLAGS_RUN_BOTH); }
int openFieldMenuFromLeader() { return static_cast<int>(openFieldMenuOnKey()); }
int openFieldMenuFromBoat() { return static_cast<int>(openFieldMenuOnKeyNoSave()); }
}  // namespace

MenuHooks defaultMenuHooks() { return MenuHooks{noTitle, noSaveScreen, noCommandMenu}; }

MenuHooks g_menuHooks = defaultMenuHooks();

void registerMenuHooks() {
  g_walkerHooks.openFieldMenuOnKey = openFieldMenuFromLeader;
  g_boatHooks.openFieldMenuOnKeyNoSave = openFieldMenuFromBoat;
}
