// The graphics device on OpenGL 3.3 core through SDL2. Draws into a 640x480
// offscreen framebuffer with one small shader program that follows the
// fixed-function rules the game relies on, and presents by blitting that
// framebuffer to the window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace platform {

class SdlWindow;

inline constexpr int BACK_BUFFER_WIDTH = 640;
inline constexpr int BACK_BUFFER_HEIGHT = 480;

// A rectangle of the window in pixels, origin top left.
struct PixelRect {
  int x, y, width, height;
};

// Where the back buffer goes in a full-screen window of this size: as large
// as fits with its aspect kept, centred, black bars on the rest. An empty
// rectangle for an empty window.
PixelRect letterboxRect(int windowWidth, int windowHeight);

// The backend on the given window (created with an OpenGL surface). One
// device at a time; it lives in the window's GL context.
std::unique_ptr<GraphicsBackend> createGlBackend(SdlWindow& window);

// The back buffer of a device made by that backend, as ARGB rows top to
// bottom (alpha always 0xFF: the back buffer has none). False, leaving out
// alone, when the device is not one of ours.
bool readGlBackBuffer(GraphicsDevice& device, std::vector<uint32_t>& out);

}  // namespace platform
