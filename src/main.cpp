// Runs the game on the real backends: an SDL window with OpenGL, SDL audio,
// the system clock and the files of the working directory.
#include <SDL.h>

#include <memory>

#include "core/shell.h"
#include "frontend/game_setup.h"
#include "platform/files.h"
#include "platform/gl_device.h"
#include "platform/platform.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_window.h"
#include "platform/system_clock.h"

int main(int, char**) {
  SDL_SetMainReady();
  platform::SdlWindow window;
  platform::SystemClock clock;
  std::unique_ptr<platform::Files> files(platform::createDirectoryFiles(""));
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files.get();
  std::unique_ptr<platform::GraphicsBackend> graphics = platform::createGlBackend(window);
  platform::g_platform.graphics = graphics.get();
  platform::SdlAudio audio;
  platform::g_platform.audio = &audio;

  installGameHooks();
  int code = runGame();
  window.destroy();
  SDL_Quit();
  return code;
}
