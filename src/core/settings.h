// The options screen's switches and the display values it compares against.
// In memory only; every start begins with all of them on.
#pragma once

#include <cstdint>

extern uint32_t g_windowed;
extern uint32_t g_vsync;
extern uint32_t g_depth24;
extern uint32_t g_prevWindowed;
extern uint32_t g_prevVsync;
extern uint32_t g_prevDepth24;
extern uint32_t g_effectsOn;
extern uint32_t g_musicOn;
extern uint32_t g_battleOption;

void setDefaultSettings();
// Places the main window for the current windowed setting.
void placeMainWindow();
