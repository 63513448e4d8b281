#include "menu/menu_hooks.h"

#include "field/walkers.h"
#include "menu/field_menu.h"

namespace {
void noTitle() {}
int noSaveScreen(int32_t, int32_t) { return 0; }
void noCommandMenu() {}
int openFieldMenuFromLeader() { return static_cast<int>(openFieldMenuOnKey()); }
}  // namespace

MenuHooks defaultMenuHooks() { return MenuHooks{noTitle, noSaveScreen, noCommandMenu}; }

MenuHooks g_menuHooks = defaultMenuHooks();

void registerMenuHooks() { g_walkerHooks.openFieldMenuOnKey = openFieldMenuFromLeader; }
