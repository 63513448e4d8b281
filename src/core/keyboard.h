// The fourteen polled keys.
#pragma once

#include <cstdint>

struct KeyState {
  uint16_t now;     // 0x80 while down in this frame's poll
  uint16_t before;  // now of the previous poll
  uint32_t virtualKey;
};

enum KeyIndex : int {
  KEY_DOWN = 0,
  KEY_UP,
  KEY_RIGHT,
  KEY_LEFT,
  KEY_ESCAPE,
  KEY_CONTROL,
  KEY_RETURN,
  KEY_Z,
  KEY_SPACE,
  KEY_SHIFT,
  KEY_A,
  KEY_S,
  KEY_D,
  KEY_P,
  KEY_COUNT
};

extern KeyState g_keys[KEY_COUNT];

void initKeys();
void pollKeys();
uint16_t getPressedEdge(uint16_t now, uint16_t before);
// 1 on the frame the key went down, else 0.
int keyPressed(int key);
// 1 on the frame Return or Z went down: the confirm keys.
inline int confirmKeyPressed() { return keyPressed(KEY_RETURN) || keyPressed(KEY_Z) ? 1 : 0; }
// 1 while the key is down.
inline int keyHeld(int key) { return (g_keys[key].now & 0x80) ? 1 : 0; }
