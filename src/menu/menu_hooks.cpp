#include "menu/menu_hooks.h"

#include "core/task_pool.h"
#include "field/boat.h"
#include "field/walkers.h"
#include "menu/command_menu.h"
#include "menu/field_menu.h"
#include "menu/item_menu.h"
#include "menu/magic_menu.h"
#include "menu/order_menu.h"
#include "menu/roster_screen.h"
#include "menu/status_menu.h"
#include "sound/sound.h"

namespace {
void noTitle() {}
// Until a screen exists, choosing it lets the paused field run again.
int noSaveScreen(int32_t, int32_t) {
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  return 0;
}
void commandMenu() { openCommandMenu(); }
// Until the options screen is put in, its row refuses and the grid stays.
int noOptions() {
  requestSound(SOUND_FAIL, 0);
  return 0;
}
int openFieldMenuFromLeader() { return static_cast<int>(openFieldMenuOnKey()); }
int openFieldMenuFromBoat() { return static_cast<int>(openFieldMenuOnKeyNoSave()); }
}  // namespace

MenuHooks defaultMenuHooks() {
  return MenuHooks{noTitle,       noSaveScreen,  commandMenu,   noOptions,       openStatusMenu,
                   openMagicMenu, openItemMenu,  openOrderMenu, openRosterScreen};
}

MenuHooks g_menuHooks = defaultMenuHooks();

void registerMenuHooks() {
  g_walkerHooks.openFieldMenuOnKey = openFieldMenuFromLeader;
  g_boatHooks.openFieldMenuOnKeyNoSave = openFieldMenuFromBoat;
}
