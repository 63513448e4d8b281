// Test backend of the window: no display; keys are set by the test, close
// requests are queued by the test, message boxes are recorded.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

struct RecordedMessage {
  std::string text;
  std::string caption;
  bool windowShown;  // whether the window had been shown when the box came up
};

class FakeWindow final : public Window {
 public:
  bool create(const char* titleUtf8, int clientWidth, int clientHeight) override {
    ++createCount;
    if (failCreate) return false;
    title = titleUtf8;
    width = clientWidth;
    height = clientHeight;
    alive = true;
    return true;
  }
  bool exists() const override { return alive; }
  void show() override {
    if (!alive) ++touchedAfterDestroy;
    shown = true;
    ++showCount;
  }
  void destroy() override {
    if (!alive) ++touchedAfterDestroy;
    alive = false;
    ++destroyCount;
  }
  WindowEvent pollEvent() override {
    if (events.empty()) return WindowEvent::None;
    WindowEvent e = events.front();
    events.pop_front();
    return e;
  }
  void place(bool isWindowed) override {
    if (!alive) ++touchedAfterDestroy;
    placements.push_back(isWindowed);
  }
  bool isKeyDown(uint32_t virtualKey) const override { return keysDown.count(virtualKey) != 0; }
  void showMessage(const char* textUtf8, const char* captionUtf8) override {
    messages.push_back({textUtf8, captionUtf8, shown});
  }
  // Like the X11 box when asked: only plain ASCII is legible.
  bool canShowText(const char* textUtf8) const override {
    if (!systemBoxAsciiOnly) return true;
    for (const char* p = textUtf8; *p; ++p)
      if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
  }

  bool failCreate = false;
  bool systemBoxAsciiOnly = false;
  bool alive = false;
  bool shown = false;
  int createCount = 0, showCount = 0, destroyCount = 0, touchedAfterDestroy = 0;
  std::string title;
  int width = 0, height = 0;
  std::deque<WindowEvent> events;
  std::set<uint32_t> keysDown;
  std::vector<RecordedMessage> messages;
  std::vector<bool> placements;
};

}  // namespace platform
