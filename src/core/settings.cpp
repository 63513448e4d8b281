/*
 * Keeps the option switches as plain globals, turns them all on together, and applies g_windowed
 * to the main window, doing nothing when there is no window.
 */
#include "core/settings.h"

#include "platform/platform.h"
#include "platform/window.h"

uint32_t g_windowed, g_vsync, g_depth24;
uint32_t g_prevWindowed, g_prevVsync, g_prevDepth24;
uint32_t g_effectsOn, g_musicOn, g_battleOption;

void setDefaultSettings() {
  uint32_t* all[] = {&g_windowed,  &g_vsync,     &g_depth24,   &g_prevWindowed, &g_prevVsync,
                     &g_prevDepth24, &g_effectsOn, &g_musicOn, &g_battleOption};
  for (uint32_t* v : all) *v = 1;
}

void placeMainWindow() {
  if (platform::Window* w = platform::g_platform.window) w->place(g_windowed != 0);
}
