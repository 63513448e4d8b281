// What the menus call in other screens: the title screen, the save and
// load screen and the options screen, which the frontend fills in when the
// game is put together (until then the title does nothing, the save screen
// lets the paused field run again and the options row refuses), and the
// camp menus behind the command grids, which start out as this folder's
// own screens.
#pragma once

#include <cstdint>

struct MenuHooks {
  // Frees every task and opens the title screen.
  void (*returnToTitle)();
  // The save (mode 0) or load (mode 1) screen; fromField 1 when the field
  // menu opens it. 1 when it opened.
  int (*openSaveScreen)(int32_t mode, int32_t fromField);
  // The camp command menu behind the field menu.
  void (*openCommandMenu)();
  // The options screen in field mode. 1 when it opened.
  int (*openOptions)();
  // The camp menus over the party (source 0) or the roster (source 1);
  // 1 when they opened, 0 when refused (an empty roster: sound 11).
  int (*openStatusMenu)(uint32_t source);
  int (*openMagicMenu)(uint32_t source);
  int (*openItemMenu)(uint32_t source);
  int (*openOrderMenu)();
  // The roster screen; 1 when it opened.
  int (*openRosterScreen)();
};

extern MenuHooks g_menuHooks;
MenuHooks defaultMenuHooks();

// Puts the field menu's key checks into the walkers' and the boat's hooks.
void registerMenuHooks();
