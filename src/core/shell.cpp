#include "core/shell.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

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
int fail() { return 0; }
void nothing() {}
void drawNothing(const char*) {}
int noDeviceLoss() { return 0; }
void freeTaskPool() { destroyTaskPool(); }

// The window's message queue as the shell sees it: destroying the window
// posts the quit message, which ends the loop before any further frame.
bool s_quitPosted = false;
int s_exitCode = EXIT_OK;

// Texts waiting for the game's own message box; a text shown again and again
// (a map failing every frame) is not let grow without end.
constexpr size_t PENDING_BOXES_MAX = 8;
std::deque<std::string> s_pendingBoxes;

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
  text = text ? text : "";
  caption = caption ? caption : "";
  if (*caption)
    std::fprintf(stderr, "%s: %s\n", caption, text);
  else
    std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  platform::Window* w = window();
  if (!w) return;
  const bool legible = w->canShowText(text) && w->canShowText(caption);
  if (legible || !w->exists() || !g_shellHooks.canDrawMessageBox()) {
    w->showMessage(text, caption);
    return;
  }
  if (s_pendingBoxes.size() < PENDING_BOXES_MAX) s_pendingBoxes.emplace_back(text);
}

int pendingMessageBoxes() { return static_cast<int>(s_pendingBoxes.size()); }

int exitCode() { return s_exitCode; }

void endGameAfterFailure(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  s_exitCode = EXIT_FAILED;
  g_running = 0;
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
      .canDrawMessageBox = fail,
      .drawMessageBox = drawNothing,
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
// then what the earlier steps acquired is freed before the program ends,
// which it does with a failure's exit code.
int endFailedStart(bool mapDataFreed) {
  destroyMainWindow();
  freeDataArchive();
  if (!mapDataFreed) g_shellHooks.shutdownMapData();
  s_exitCode = EXIT_FAILED;
  return 0;
}

int initGame() {
  if (!initGameState()) {
    std::fprintf(stderr, "out of memory for the task pool and the map buffers\n");
    showMessageBox("init error", "");
    return endFailedStart(false);
  }
  if (!loadDataArchive()) {
    std::fprintf(stderr,
                 "The game reads its data files (data.dat, mappack.dat, epack.dat) from the "
                 "folder it is started in and writes its saves there; tools/play.sh starts it "
                 "in build/game.\n");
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
  s_exitCode = EXIT_OK;
  s_pendingBoxes.clear();
  g_frameCounter = 0;
  g_shellHooks.startWorkAhead();
  if (!window()->create(g_windowTitle, SCREEN_WIDTH, SCREEN_HEIGHT)) {
    g_shellHooks.stopWorkAhead();
    s_exitCode = EXIT_FAILED;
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
  if (s_pendingBoxes.empty())
    runFrame();
  else
    runMessageBoxFrame();
  return 1;
}

int runGame() {
  if (!startGame()) return exitCode();
  while (pumpMessageLoop()) {
  }
  return exitCode();
}

// A lost device is made again; when that fails the game ends after this frame.
static void presentOrRecover() {
  if (!g_shellHooks.endSceneAndPresent()) return;
  g_shellHooks.releaseGraphics();
  placeMainWindow();
  if (!g_shellHooks.createGraphicsDevice())
    endGameAfterFailure("the graphics device was lost and could not be made again");
}

void renderFrame() {
  if (!g_shellHooks.beginScene()) return;
  drawAllTasks();
  presentOrRecover();
}

void runMessageBoxFrame() {
  ++g_frameCounter;
  uint32_t t0 = clock()->nowMs();
  if (g_shellHooks.beginScene()) {
    g_shellHooks.drawMessageBox(s_pendingBoxes.front().c_str());
    presentOrRecover();
  }
  pollKeys();
  if (confirmKeyPressed() || keyPressed(KEY_ESCAPE)) s_pendingBoxes.pop_front();
  waitOutFrame(t0);
  if (g_running == 0) shutdownGame();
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
  s_pendingBoxes.clear();
  clock()->endTimerPeriod();
  freeDataArchive();
  g_shellHooks.shutdownMapData();
  g_shellHooks.releaseSound();
  g_shellHooks.releaseGraphics();
  destroyMainWindow();
}
