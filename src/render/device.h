// The graphics device: creation with the display settings and the fixed
// render states, release of every graphics object, and full re-creation.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

// The device; null when there is none. Every draw checks it.
extern platform::GraphicsDevice* g_device;
// x 0, y 0, 640 x 480, depth 0 to 1; also used to project points.
extern platform::Viewport g_viewport;

// 1 when the device, its states, all textures, models and shapes are ready.
int createGraphicsDevice();
// 1 when the backend made a device with the current display settings.
int tryCreateDevice(int refreshRate);
void setDefaultViewport();
// Blending by source alpha; stage 0 modulates texture by vertex colour.
void setDefaultRenderStates();
// Releases every graphics object that exists, shapes first, device last.
void releaseGraphics();
// Releases and re-creates everything while a device exists. A failed
// re-creation clears g_running, so the game shuts down at the end of the frame.
void recreateDevice();
