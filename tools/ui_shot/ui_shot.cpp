// ui_shot <dir holding data.dat> <out.png>
// Starts the game on the real backends (SDL's offscreen video driver and
// dummy audio unless others are chosen), opens the message window over a
// tiled backdrop with three lines of glyph text, runs a few frames and saves
// the back buffer as a PNG.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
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
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "writers.h"

namespace {

void drawBackdrop(TaskSlot*) { fillScreenWithTile(0, 0, 32, 32); }
void idle(TaskSlot*) {}

void queueLines(MessageWindowWork* w) {
  queueMessageLine(w, glyphs::codesOf(U"モンスターが　あらわれた！"));
  GlyphLine gold{};
  appendGlyphs(&gold, glyphs::codesOf(U"ルークは　"));
  appendNumberGlyphs(&gold, 120);
  appendGlyphs(&gold, glyphs::codesOf(U"ゴールドを　てにいれた。"));
  queueMessageLine(w, gold);
  queueMessageLine(w, glyphs::codesOf(U"ReturnかZで　つぎへ"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ui_shot <dir holding data.dat> <out.png>\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_SetMainReady();
  platform::SdlWindow window;
  platform::SystemClock clock;
  std::unique_ptr<platform::Files> files(platform::createDirectoryFiles(argv[1]));
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files.get();
  std::unique_ptr<platform::GraphicsBackend> graphics = platform::createGlBackend(window);
  platform::g_platform.graphics = graphics.get();
  platform::SdlAudio audio;
  platform::g_platform.audio = &audio;
  installGameHooks();

  int code = 1;
  if (startGame() && g_device) {
    startTask(takeTaskSlot(SLOT_FIELD_VIEW), GROUP_FIELD_VIEW, idle, drawBackdrop);
    MessageWindowWork* w =
        openMessageWindow(366, MESSAGE_CLOSE_ALL, MESSAGE_FRAME_BATTLE, MESSAGE_TINT_TRANSLUCENT);
    if (w) queueLines(w);
    // The first frame shows the page, the second draws it.
    while (g_frameCounter < 3 && pumpMessageLoop()) {
    }
    std::vector<uint32_t> pixels;
    if (g_device && platform::readGlBackBuffer(*g_device, pixels)) {
      const databuild::Bytes png = databuild::encodePng(platform::BACK_BUFFER_WIDTH,
                                                        platform::BACK_BUFFER_HEIGHT, pixels);
      if (FILE* f = std::fopen(argv[2], "wb")) {
        if (std::fwrite(png.data(), 1, png.size(), f) == png.size()) code = 0;
        if (std::fclose(f) != 0) code = 1;
      }
    }
    if (code) std::fprintf(stderr, "ui_shot: cannot read back or write %s\n", argv[2]);
    shutdownGame();
  } else {
    std::fprintf(stderr, "ui_shot: the game did not start (no data.dat in %s or no GL 3.3)\n",
                 argv[1]);
  }
  window.destroy();
  SDL_Quit();
  return code;
}
