// What the menus call in the parts above them: the title screen, the save
// and load screen, and the camp command menu. Each of those fills in its
// own entry when the game is put together; until then the title does
// nothing and the other two let the paused field run again.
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
};

extern MenuHooks g_menuHooks;
MenuHooks defaultMenuHooks();

// Puts the field menu's key checks into the walkers' and the boat's hooks.
void registerMenuHooks();
