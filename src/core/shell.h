// The application shell: the window, the start-up and shut-down orders, the
// message loop and the fixed frame (render, then update, then wait).
#pragma once

#include <cstdint>

inline constexpr double FRAME_TIME_MS = 16.666666;
// The frame wait sleeps until this many microseconds before the frame's end
// and spins the rest, to end on time whatever the sleep's own lateness.
inline constexpr uint64_t FRAME_SPIN_US = 200;
inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;

extern const char g_windowTitle[];
extern uint32_t g_running;
// Frames run since start, those of the game's own message box included (for
// tests and tools; the game does not read it).
extern uint32_t g_frameCounter;

// What the shell calls in the subsystems above it. Each subsystem fills in
// its own entries when the game is put together; until then they are stubs
// that succeed.
struct ShellHooks {
  void (*resetPlayState)();  // progress values, party, inventory, roster
  int (*initMapData)();      // task pool and map buffers; 0 when out of memory
  void (*shutdownMapData)();
  int (*initSound)();
  void (*releaseSound)();
  int (*createGraphicsDevice)();
  void (*releaseGraphics)();
  // Clears and begins the scene; 0 when there is no device (nothing is drawn).
  int (*beginScene)();
  // Ends the scene and presents it; 1 when the device was lost.
  int (*endSceneAndPresent)();
  void (*clearSoundRequests)();
  void (*flushSoundRequests)();
  void (*startTitleScreen)();
  // 1 when the game's own graphics can show a message box.
  int (*canDrawMessageBox)();
  // Draws a message box with the text in the game's glyphs (inside a scene).
  void (*drawMessageBox)(const char* textUtf8);
  // Around the whole start-up, from before the window is made: work that
  // can be done ahead on other threads (the decoding of data.dat) begins,
  // and every such thread has ended before the first frame.
  void (*startWorkAhead)();
  void (*stopWorkAhead)();
};

extern ShellHooks g_shellHooks;
// The stubs of every hook.
ShellHooks defaultShellHooks();

// A message box with an OK button over the main window (UTF-8 texts). The
// text also goes to stderr. A text the system's box cannot draw is shown in
// the game's own glyphs while the graphics are up: the box then takes the
// following frames, the game's frames wait until Return, Z or Escape closes
// it, and the caller goes on at once.
void showMessageBox(const char* text, const char* caption);
// Message boxes waiting to be shown in the game's glyphs, the first shown now.
int pendingMessageBoxes();

// Exit codes of the program.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;  // no window, a failed start-up, graphics lost for good

// The whole program: window, start-up, message loop; returns the exit code.
int runGame();
// Creates the window and runs the start-up order; 0 when the window cannot
// be made.
int startGame();
// One turn of the message loop: handles one waiting message, or runs one
// frame (of the game, or of a message box) when none waits. 0 once the quit
// message has been taken.
int pumpMessageLoop();
// The exit code the program ends with as things stand.
int exitCode();
// Says why on stderr and ends the game at the end of this frame with the
// failure's exit code.
void endGameAfterFailure(const char* why);

int initGame();
int initGameState();
void runFrame();
// A frame of the game's own message box: draws the first waiting box and
// closes it on Return, Z or Escape; the game's tasks neither draw nor update.
void runMessageBoxFrame();
void renderFrame();
void updateFrame();
// Waits until FRAME_TIME_MS have passed since frameStart.
void waitOutFrame(uint32_t frameStart);
void shutdownGame();
