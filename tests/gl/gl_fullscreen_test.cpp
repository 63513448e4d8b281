// Full screen on a display of another size than the picture, with no window
// manager: a virtual X display of 1280 x 720 of our own (Xvfb), the real
// window and OpenGL device. The window must cover the display and show the
// 640 x 480 picture scaled to the display's height and letterboxed, read
// back from the X server as a player would see it. With NV_SHOT_DIR set the
// screen is also written there as fullscreen.png.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gl_device.h"
#include "platform/image.h"
#include "platform/sdl_window.h"
#include "platform/testing/scratch.h"
#include "writers.h"
#include "x11_screen.h"

namespace {

constexpr int SCREEN_W = 1280, SCREEN_H = 720;

bool glRequired() {
  const char* v = std::getenv("NV_REQUIRE_GL");
  return v && std::strcmp(v, "1") == 0;
}

std::string findXvfb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/Xvfb";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// An Xvfb of our own on the first free display; it says which through a pipe.
class VirtualDisplay {
 public:
  bool start(const std::string& xvfb) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x24";
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return false;
    }
    // The display number, once the server is ready; at most ten seconds.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A picture of four coloured quarters with a white square at its top left
// and a yellow one at its bottom right, each 64 x 48.
void drawPicture(platform::GraphicsDevice& d) {
  auto rect = [&d](float l, float t, float r, float b, uint32_t argb) {
    const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
    platform::ScreenVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {xs[i] - 0.5f, ys[i] - 0.5f, 0.0f, 1.0f, argb, 0.0f, 0.0f};
    d.drawScreenFan(v);
  };
  d.clear(0xFF000000, 1.0f);
  d.setTexture(0);
  rect(0, 0, 320, 240, 0xFFC03030);
  rect(320, 0, 640, 240, 0xFF30C030);
  rect(0, 240, 320, 480, 0xFF3030C0);
  rect(320, 240, 640, 480, 0xFF909090);
  rect(0, 0, 64, 48, 0xFFFFFFFF);
  rect(576, 432, 640, 480, 0xFFFFFF00);
}

TEST(GlFullScreen, LetterboxesThePictureWithoutAWindowManager) {
  const std::string xvfb = findXvfb();
  if (xvfb.empty()) {
    if (glRequired()) FAIL() << "Xvfb is not installed";
    GTEST_SKIP() << "Xvfb is not installed; skipped (NV_REQUIRE_GL=1 makes this fail)";
  }
  VirtualDisplay display;
  ASSERT_TRUE(display.start(xvfb)) << "Xvfb did not start";
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Without a session bus libdbus would try to start one for SDL, and leak
  // what that failure leaves.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);

  // Kept for the whole program (see the end).
  static platform::SdlWindow& window = *new platform::SdlWindow;
  ASSERT_TRUE(window.create("full screen", 640, 480));
  window.show();
  window.place(false);
  SDL_PumpEvents();
  int x = -1, y = -1, w = 0, h = 0;
  ASSERT_TRUE(x11test::windowGeometry(window.sdlWindow(), x, y, w, h));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, SCREEN_W);
  EXPECT_EQ(h, SCREEN_H);

  {
    auto backend = platform::createGlBackend(window);
    platform::GraphicsDevice* d = backend->createDevice(platform::DeviceSettings{false, false, true, 0});
    ASSERT_NE(d, nullptr);
    drawPicture(*d);
    EXPECT_TRUE(platform::glDrawsOffscreen(*d));
    ASSERT_TRUE(d->present());
    std::vector<uint32_t> screen;
    ASSERT_TRUE(x11test::grabScreen(display.name(), SCREEN_W, SCREEN_H, screen));
    auto at = [&screen](int px, int py) { return screen[size_t(py) * SCREEN_W + size_t(px)]; };

    // 640 x 480 scaled by 1.5 to 960 x 720, from x 160: black bars at the sides.
    const platform::PixelRect box = platform::letterboxRect(SCREEN_W, SCREEN_H);
    ASSERT_EQ(box.x, 160);
    ASSERT_EQ(box.width, 960);
    for (int py : {0, 360, 719}) {
      EXPECT_EQ(at(10, py), 0xFF000000u);
      EXPECT_EQ(at(159, py), 0xFF000000u);
      EXPECT_EQ(at(1120, py), 0xFF000000u);
      EXPECT_EQ(at(1279, py), 0xFF000000u);
    }
    // Picture point (px, py) is at 160 + 1.5 px, 1.5 py; inside each area.
    auto shown = [&](int px, int py) { return at(160 + px * 3 / 2, py * 3 / 2); };
    EXPECT_EQ(shown(32, 24), 0xFFFFFFFFu);    // the white square, top left
    EXPECT_EQ(shown(608, 456), 0xFFFFFF00u);  // the yellow one, bottom right
    EXPECT_EQ(shown(160, 120), 0xFFC03030u);
    EXPECT_EQ(shown(480, 120), 0xFF30C030u);
    EXPECT_EQ(shown(160, 360), 0xFF3030C0u);
    EXPECT_EQ(shown(480, 360), 0xFF909090u);
    // The picture's edges reach the box's edges.
    EXPECT_EQ(at(161, 1), 0xFFFFFFFFu);
    EXPECT_EQ(at(1118, 718), 0xFFFFFF00u);

    if (const char* dir = std::getenv("NV_SHOT_DIR")) {
      const databuild::Bytes png = databuild::encodePng(SCREEN_W, SCREEN_H, screen);
      std::string error;
      EXPECT_TRUE(platform::writeFileBytes(std::string(dir) + "/fullscreen.png", png.data(), png.size(), &error))
          << error;
    }
    backend->destroyDevice(d);
  }

  // Windowed again: 640 x 480, and the picture straight in the window.
  window.place(true);
  SDL_PumpEvents();
  ASSERT_TRUE(x11test::windowGeometry(window.sdlWindow(), x, y, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  auto backend = platform::createGlBackend(window);
  platform::GraphicsDevice* d = backend->createDevice(platform::DeviceSettings{true, false, true, 0});
  ASSERT_NE(d, nullptr);
  drawPicture(*d);
  EXPECT_FALSE(platform::glDrawsOffscreen(*d));
  backend->destroyDevice(d);
  window.destroy();
  // SDL's video and the GL driver stay loaded until the program ends:
  // unloading them drops the system libraries' own allocations, which the
  // leak checker could then not tell from ours.
  SDL_GL_LoadLibrary(nullptr);
}

}  // namespace
