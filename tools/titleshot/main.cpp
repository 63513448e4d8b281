// titleshot <data dir> <out.png>: starts the game on the real backends in
// the data directory (the display and audio drivers SDL is given, e.g. under
// xvfb-run with SDL_AUDIODRIVER=dummy), lets the title screen that start-up
// opens run a few frames and saves the back buffer as a PNG.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "frontend/game_setup.h"
#include "platform/files.h"
#include "platform/gl_device.h"
#include "platform/platform.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_window.h"
#include "platform/system_clock.h"
#include "render/device.h"
#include "writers.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: titleshot <data dir> <out.png>\n");
    return 2;
  }
  SDL_SetMainReady();
  platform::SdlWindow window;
  platform::SystemClock clock;
  std::unique_ptr<platform::Files> files(platform::createDirectoryFiles(argv[1]));
  platform::SdlAudio audio;
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files.get();
  std::unique_ptr<platform::GraphicsBackend> graphics = platform::createGlBackend(window);
  platform::g_platform.graphics = graphics.get();
  platform::g_platform.audio = &audio;
  installGameHooks();
  if (!startGame() || !g_device) {
    std::fprintf(stderr, "titleshot: the game did not start\n");
    return 1;
  }
  const uint32_t target = g_frameCounter + 10;
  while (g_frameCounter < target) pumpMessageLoop();
  if (!g_taskPool[SLOT_TITLE_SCREEN].inUse) {
    std::fprintf(stderr, "titleshot: no title screen is open\n");
    return 1;
  }
  std::vector<uint32_t> pixels;
  if (!platform::readGlBackBuffer(*g_device, pixels)) {
    std::fprintf(stderr, "titleshot: the picture could not be read\n");
    return 1;
  }
  const databuild::Bytes png =
      databuild::encodePng(platform::BACK_BUFFER_WIDTH, platform::BACK_BUFFER_HEIGHT, pixels);
  FILE* f = std::fopen(argv[2], "wb");
  const bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f) std::fclose(f);
  if (!written) {
    std::fprintf(stderr, "titleshot: %s could not be written\n", argv[2]);
    return 1;
  }
  shutdownGame();
  window.destroy();
  SDL_Quit();
  return 0;
}
