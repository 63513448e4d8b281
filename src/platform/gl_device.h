// The graphics device on OpenGL 3.3 core through SDL2, with one small shader
// program that follows the fixed-function rules the game relies on. Fans
// that share a texture, render state and transform are gathered into one
// streaming vertex buffer and drawn together (textures of the tiles' sizes
// share an array texture, so that a change between them breaks no run); GL
// state is set only when it changes. It draws straight into the window's framebuffer when that is the
// 640x480 back buffer with the depth buffer asked for; otherwise (a full
// screen of another size, a 16-bit depth buffer on a 24-bit window) it draws
// into a 640x480 offscreen framebuffer and presents by scaling that into the
// window, letterboxed in full screen.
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

struct GlOptions {
  // Draw offscreen always, so that the back buffer can be read after a
  // present (the screenshot tools); else the window's framebuffer whenever
  // it can be.
  bool alwaysOffscreen = false;
  // Keep the textures of a few sizes as layers of shared array textures, so
  // that fans with different ones go out as one draw.
  bool textureLayers = true;
};

// The backend on the given window (created with an OpenGL surface). One
// device at a time; it lives in the window's GL context.
std::unique_ptr<GraphicsBackend> createGlBackend(SdlWindow& window, const GlOptions& options = {});

// The back buffer of a device made by that backend, as ARGB rows top to
// bottom (alpha always 0xFF: the back buffer has none), as drawn since the
// last present (the window's framebuffer is undefined after one). False,
// leaving out alone, when the device is not one of ours.
bool readGlBackBuffer(GraphicsDevice& device, std::vector<uint32_t>& out);

// Whether the device's current frame goes to the offscreen framebuffer.
bool glDrawsOffscreen(const GraphicsDevice& device);
// The GL draw calls the device has made so far (0 for another device).
uint64_t glDrawCalls(const GraphicsDevice& device);

}  // namespace platform
