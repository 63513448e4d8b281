// The one game window, its events, the keyboard and message boxes.
#pragma once

#include <cstdint>

namespace platform {

enum class WindowEvent {
  None,            // nothing is waiting
  CloseRequested,  // the user asked to close the window (system menu, title bar, Alt+F4)
  Other,           // something was handled that the game does not look at
};

class Window {
 public:
  virtual ~Window() = default;

  // Creates the window hidden, with a fixed client area of w x h, centred on
  // the desktop, with a minimise box and no resizing. False when it cannot be
  // made; the reason is then on stderr.
  virtual bool create(const char* titleUtf8, int clientWidth, int clientHeight) = 0;
  virtual bool exists() const = 0;
  virtual void show() = 0;
  virtual void destroy() = 0;

  // Takes the next waiting event from the system, or None when none waits.
  virtual WindowEvent pollEvent() = 0;

  // Windowed (centred, not topmost) or full screen over the whole desktop.
  virtual void place(bool windowed) = 0;

  // True while the key with this virtual-key code is down, as of the events
  // taken so far.
  virtual bool isKeyDown(uint32_t virtualKey) const = 0;

  // A modal message box with an OK button, owned by the window.
  virtual void showMessage(const char* textUtf8, const char* captionUtf8) = 0;
  // Whether the system's message box draws this text legibly.
  virtual bool canShowText(const char* /*textUtf8*/) const { return true; }
};

// Virtual-key codes of the keys the game polls.
inline constexpr uint32_t VK_CODE_RETURN = 0x0D;
inline constexpr uint32_t VK_CODE_SHIFT = 0x10;
inline constexpr uint32_t VK_CODE_CONTROL = 0x11;
inline constexpr uint32_t VK_CODE_ESCAPE = 0x1B;
inline constexpr uint32_t VK_CODE_SPACE = 0x20;
inline constexpr uint32_t VK_CODE_LEFT = 0x25;
inline constexpr uint32_t VK_CODE_UP = 0x26;
inline constexpr uint32_t VK_CODE_RIGHT = 0x27;
inline constexpr uint32_t VK_CODE_DOWN = 0x28;

}  // namespace platform
