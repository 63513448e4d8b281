#include "platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gl_warmup.h"

namespace platform {

namespace {

bool isSet(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

void reportNoDisplay(const char* why) {
  std::fprintf(stderr,
               "no display (%s): start the game from an X11 or Wayland desktop session, or "
               "under a virtual display: xvfb-run -a bash tools/play.sh\n",
               why);
}

// SDL falls back on drivers that show nothing; only an explicit choice of
// them (SDL_VIDEODRIVER) is taken as wanted.
bool isInvisibleDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

SdlWindow::~SdlWindow() {
  destroy();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::create(const char* titleUtf8, int clientWidth, int clientHeight) {
  GlDriverWarmup warmup;
  HeapWarmup heap;
  heap.start();
  if (!videoStarted_) {
    const bool driverChosen = isSet("SDL_VIDEODRIVER");
    if (!driverChosen) {
      if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        reportNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
      }
      // An X display alone is X11's: trying Wayland only prints its own complaint.
      if (!isSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    // On X11 the OpenGL driver loads while SDL's video starts.
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && std::strcmp(driver, "x11") == 0 && isSet("DISPLAY")) warmup.start();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      reportNoDisplay(SDL_GetError());
      return false;
    }
    if (!driverChosen && isInvisibleDriver(SDL_GetCurrentVideoDriver())) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      reportNoDisplay("no desktop answered");
      return false;
    }
    videoStarted_ = true;
  }
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  // The graphics device draws straight into the window: 8 bits a colour and
  // a 24-bit depth buffer. Where that cannot be had, SDL's defaults, and the
  // device draws offscreen.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // unused; keeps GLX from a 32-bit depth buffer
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
  window_ = SDL_CreateWindow(titleUtf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                             clientHeight, flags);
  if (!window_) {
    SDL_GL_ResetAttributes();
    window_ = SDL_CreateWindow(titleUtf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                               clientHeight, flags);
  }
  warmup.finish();
  heap.finish();
  if (!window_) {
    std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  shown_ = false;
  return true;
}

void SdlWindow::show() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  shown_ = true;
}

void SdlWindow::destroy() {
  if (!window_) return;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_ = false;
}

WindowEvent SdlWindow::pollEvent() {
  SDL_Event e;
  if (!SDL_PollEvent(&e)) return WindowEvent::None;
  if (e.type == SDL_QUIT) return WindowEvent::CloseRequested;
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
    return WindowEvent::CloseRequested;
  return WindowEvent::Other;
}

void SdlWindow::place(bool windowed) {
  if (!window_) return;
  if (windowed) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
    SDL_SetWindowSize(window_, clientWidth_, clientHeight_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    // Over the whole display and above the other windows. The window is
    // moved and sized itself first: without a window manager nothing acts
    // on the full-screen request, and the window would stay 640 x 480 while
    // SDL takes it for the display's size.
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0) {
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
  }
  show();
}

namespace {

// Scancodes that count as the key with this virtual-key code. Letters follow
// the keyboard layout, as virtual-key codes do.
int scancodesFor(uint32_t vk, SDL_Scancode out[2]) {
  switch (vk) {
    case VK_CODE_RETURN: out[0] = SDL_SCANCODE_RETURN; out[1] = SDL_SCANCODE_KP_ENTER; return 2;
    case VK_CODE_SHIFT: out[0] = SDL_SCANCODE_LSHIFT; out[1] = SDL_SCANCODE_RSHIFT; return 2;
    case VK_CODE_CONTROL: out[0] = SDL_SCANCODE_LCTRL; out[1] = SDL_SCANCODE_RCTRL; return 2;
    case VK_CODE_ESCAPE: out[0] = SDL_SCANCODE_ESCAPE; return 1;
    case VK_CODE_SPACE: out[0] = SDL_SCANCODE_SPACE; return 1;
    case VK_CODE_LEFT: out[0] = SDL_SCANCODE_LEFT; return 1;
    case VK_CODE_UP: out[0] = SDL_SCANCODE_UP; return 1;
    case VK_CODE_RIGHT: out[0] = SDL_SCANCODE_RIGHT; return 1;
    case VK_CODE_DOWN: out[0] = SDL_SCANCODE_DOWN; return 1;
    default:
      if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        SDL_Keycode key = static_cast<SDL_Keycode>(vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk);
        out[0] = SDL_GetScancodeFromKey(key);
        return out[0] == SDL_SCANCODE_UNKNOWN ? 0 : 1;
      }
      return 0;
  }
}

}  // namespace

bool SdlWindow::isKeyDown(uint32_t virtualKey) const {
  if (!window_) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  SDL_Scancode codes[2];
  int n = scancodesFor(virtualKey, codes);
  for (int i = 0; i < n; ++i)
    if (codes[i] < count && state[codes[i]]) return true;
  return false;
}

void SdlWindow::showMessage(const char* textUtf8, const char* captionUtf8) {
  // A box parented to a window that was never shown may not appear at all.
  // Where no box can be shown (no display), the text is on stderr already.
  SDL_Window* parent = shown_ ? window_ : nullptr;
  SDL_ShowSimpleMessageBox(0, captionUtf8, textUtf8, parent);
}

bool SdlWindow::canShowText(const char* textUtf8) const {
  // The X11 box draws with the server's core fonts, which garble anything
  // but plain ASCII.
  for (const char* p = textUtf8 ? textUtf8 : ""; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

}  // namespace platform
