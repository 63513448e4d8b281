// The window on SDL2: created with an OpenGL surface so the graphics backend
// can draw into it.
#pragma once

#include "platform/window.h"

struct SDL_Window;

namespace platform {

class SdlWindow final : public Window {
 public:
  SdlWindow() = default;
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool create(const char* titleUtf8, int clientWidth, int clientHeight) override;
  bool exists() const override { return window_ != nullptr; }
  void show() override;
  void destroy() override;
  WindowEvent pollEvent() override;
  void place(bool windowed) override;
  bool isKeyDown(uint32_t virtualKey) const override;
  void showMessage(const char* textUtf8, const char* captionUtf8) override;
  bool canShowText(const char* textUtf8) const override;

  SDL_Window* sdlWindow() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  bool shown_ = false;
  bool videoStarted_ = false;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
};

}  // namespace platform
