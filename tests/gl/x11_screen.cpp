/*
 * Reads back from the X server what is on the screen and where a window sits. grabScreen opens and
 * closes a connection of its own to the named display, while windowGeometry borrows the one SDL
 * holds for the window and so must not close it.
 */
#include "x11_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11test {

bool grabScreen(const std::string& display, int width, int height, std::vector<uint32_t>& out) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image) {
    out.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        out[size_t(y) * size_t(width) + size_t(x)] =
            0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu);
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return image != nullptr;
}

bool windowGeometry(SDL_Window* window, int& x, int& y, int& width, int& height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  // Waits until the server has processed the requests SDL already sent, so the answers below are
  // not older than those.
  XSync(d, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return false;
  ::Window child;
  // a.x and a.y are relative to the parent window, hence the translation to root coordinates.
  XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  width = a.width;
  height = a.height;
  return true;
}

}  // namespace x11test
