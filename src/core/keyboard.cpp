/*
 * Samples the keys once per pollKeys call and keeps the previous sample beside the new one, so a
 * fresh press can be told from a held key. initKeys must run first, because it fills in the codes
 * that pollKeys asks the window about.
 */
#include "core/keyboard.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/window.h"

KeyState g_keys[KEY_COUNT];

static constexpr uint32_t kVirtualKeys[KEY_COUNT] = {
    platform::VK_CODE_DOWN,    platform::VK_CODE_UP,    platform::VK_CODE_RIGHT,
    platform::VK_CODE_LEFT,    platform::VK_CODE_ESCAPE, platform::VK_CODE_CONTROL,
    platform::VK_CODE_RETURN,  'Z',                      platform::VK_CODE_SPACE,
    platform::VK_CODE_SHIFT,   'A',                      'S',
    'D',                       'P'};

void initKeys() {
  std::memset(g_keys, 0, sizeof g_keys);
  for (int i = 0; i < KEY_COUNT; ++i) g_keys[i].virtualKey = kVirtualKeys[i];
}

void pollKeys() {
  platform::Window* w = platform::g_platform.window;
  for (int i = 0; i < KEY_COUNT; ++i) {
    g_keys[i].before = g_keys[i].now;
    g_keys[i].now = (w && w->isKeyDown(g_keys[i].virtualKey)) ? 0x80 : 0;
  }
}

uint16_t getPressedEdge(uint16_t now, uint16_t before) {
  // Keeps bits that changed and are now set: 0x80 after 0 gives 0x80, a held or released key 0.
  return static_cast<uint16_t>((now ^ before) & now);
}

int keyPressed(int key) { return (getPressedEdge(g_keys[key].now, g_keys[key].before) & 0x80) ? 1 : 0; }
