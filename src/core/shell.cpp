#include "core/shell.h"

#include <cmath>

#include "core/archive.h"
#include "core/keyboard.h"
#include "core/settings.h"
#include "core/task_pool.h"
#include "core/util.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/window.h"

const char g_windowTitle[] = "ノルヴェスタ";
uint32_t g_running = 0;
uint32_t g_frameCounter = 0;

namespace {

int succeed() { return 1; }
void nothing() {}
int noDeviceLoss() { return 0; }
void freeTaskPool() { destroyTaskPool(); }

// The window's message queue as the shell sees it: destroying the window
// posts the quit message, which ends the loop before any further frame.
bool s_quitPosted = false;

platform::Window* window() { return platform::g_platform.window; }
platform::Clock* clock() { return platform::g_platform.clock; }

void destroyMainWindow() {
  if (platform::Window* w = window(); w && w->exists()) {
    w->destroy();
    s_quitPosted = true;
  }
}

}  // namespace

void showMessageBox(const char* text, const char* caption) {
  if (platform::Window* w = platform::g_platform.window) w->showMessage(text, caption);
}

ShellHooks defaultShellHooks() {
  return ShellHooks{
      .resetPlayState = nothing,
      .initMapData = createTaskPool,
      .shutdownMapData = freeTaskPool,
      .initSound = succeed,
      .releaseSound = nothing,
      .createGraphicsDevice = succeed,
      .releaseGraphics = nothing,
      .beginScene = succeed,
      .endSceneAndPresent = noDeviceLoss,
      .clearSoundRequests = nothing,
      .flushSoundRequests = nothing,
      .startTitleScreen = nothing,
      .startWorkAhead = nothing,
      .stopWorkAhead = nothing,
  };
}

ShellHooks g_shellHooks = defaultShellHooks();

int initGameState() {
  seedRandom(clock()->wallSeconds());
  g_running = 1;
  g_shellHooks.resetPlayState();
  initKeys();
  setDefaultSettings();
  return g_shellHooks.initMapData();
}

// Ends a failed start-up after its own releases: the window is destroyed,
// then what the earlier steps acquired is freed before the program ends.
int endFailedStart(bool mapDataFreed) {
  destroyMainWindow();
  freeDataArchive();
  if (!mapDataFreed) g_shellHooks.shutdownMapData();
  return 0;
}

int initGame() {
  if (!initGameState()) {
    showMessageBox("init error", "");
    return endFailedStart(false);
  }
  if (!loadDataArchive()) {
    showMessageBox("data load fail", "error");
    g_shellHooks.shutdownMapData();
    return endFailedStart(true);
  }
  if (!g_shellHooks.initSound()) {
    showMessageBox("direct sound error", "");
    g_shellHooks.releaseSound();
    return endFailedStart(false);
  }
  if (!g_shellHooks.createGraphicsDevice()) {
    showMessageBox("direct graphics error", "");
    g_shellHooks.releaseSound();
    g_shellHooks.releaseGraphics();
    return endFailedStart(false);
  }
  clock()->beginTimerPeriod();
  g_shellHooks.startTitleScreen();
  return 1;
}

int startGame() {
  s_quitPosted = false;
  g_frameCounter = 0;
  g_shellHooks.startWorkAhead();
  if (!window()->create(g_windowTitle, SCREEN_WIDTH, SCREEN_HEIGHT)) {
    g_shellHooks.stopWorkAhead();
    return 0;
  }
  // A failed start-up has destroyed the window already; it is never shown.
  const int started = initGame();
  g_shellHooks.stopWorkAhead();
  if (started) window()->show();
  return 1;
}

int pumpMessageLoop() {
  if (s_quitPosted) return 0;
  switch (window()->pollEvent()) {
    case platform::WindowEvent::CloseRequested:
      shutdownGame();
      return 1;
    case platform::WindowEvent::Other:
      return 1;
    case platform::WindowEvent::None:
      break;
  }
  runFrame();
  return 1;
}

int runGame() {
  if (!startGame()) return 0;
  while (pumpMessageLoop()) {
  }
  return 0;
}

void renderFrame() {
  if (!g_shellHooks.beginScene()) return;
  drawAllTasks();
  if (g_shellHooks.endSceneAndPresent()) {
    g_shellHooks.releaseGraphics();
    placeMainWindow();
    if (!g_shellHooks.createGraphicsDevice()) g_running = 0;
  }
}

void updateFrame() {
  pollKeys();
  g_shellHooks.clearSoundRequests();
  updateAllTasks();
  g_shellHooks.flushSoundRequests();
}

void waitOutFrame(uint32_t frameStart) {
  // The frame ends once the whole milliseconds passed reach FRAME_TIME_MS,
  // that is, when the millisecond count turns to frameStart + 17. That
  // moment is known on the microsecond clock: sleep to just before it, then
  // spin only the last fraction of a millisecond.
  const uint32_t frameEnd = static_cast<uint32_t>(std::ceil(FRAME_TIME_MS));
  for (;;) {
    const uint64_t now = clock()->nowUs();
    const uint32_t elapsed = static_cast<uint32_t>(now / 1000) - frameStart;
    if (static_cast<double>(elapsed) >= FRAME_TIME_MS) return;
    const uint64_t deadline = (now / 1000 + (frameEnd - elapsed)) * 1000;
    if (deadline - now > FRAME_SPIN_US)
      clock()->sleepUntilUs(deadline - FRAME_SPIN_US);
    else
      clock()->relax();
  }
}

void runFrame() {
  ++g_frameCounter;
  uint32_t t0 = clock()->nowMs();
  renderFrame();
  updateFrame();
  waitOutFrame(t0);
  if (g_running == 0) shutdownGame();
}

void shutdownGame() {
  clock()->endTimerPeriod();
  freeDataArchive();
  g_shellHooks.shutdownMapData();
  g_shellHooks.releaseSound();
  g_shellHooks.releaseGraphics();
  destroyMainWindow();
}
