// What the X server shows, for the full-screen test. Kept apart because
// Xlib's macros clash with the game's and GoogleTest's names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace x11test {

// The root window's picture as ARGB rows; false when it cannot be read.
bool grabScreen(const std::string& display, int width, int height, std::vector<uint32_t>& out);
// The window's place on the screen and size as the X server has them.
bool windowGeometry(SDL_Window* window, int& x, int& y, int& width, int& height);

}  // namespace x11test
