// playshot <data dir> <key script> <out dir> <frame>:<name> ...: starts the
// game from start-up on the OpenGL backend (SDL's offscreen driver unless
// another is picked) with the keys of the script instead of the keyboard,
// and saves the picture after each listed frame as <out dir>/<name>.png.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/shell.h"
#include "frontend/game_setup.h"
#include "platform/files.h"
#include "platform/gl_device.h"
#include "platform/platform.h"
#include "platform/sdl_window.h"
#include "platform/system_clock.h"
#include "platform/testing/key_script.h"
#include "platform/testing/null_audio.h"
#include "render/device.h"
#include "writers.h"

namespace {

// The real window with the keys of the script.
class ScriptedWindow final : public platform::Window {
 public:
  ScriptedWindow(platform::Window& inner, const platform::KeyScript& script)
      : inner_(inner), script_(script) {}
  bool create(const char* title, int w, int h) override { return inner_.create(title, w, h); }
  bool exists() const override { return inner_.exists(); }
  void show() override { inner_.show(); }
  void destroy() override { inner_.destroy(); }
  platform::WindowEvent pollEvent() override { return inner_.pollEvent(); }
  void place(bool windowed) override { inner_.place(windowed); }
  bool isKeyDown(uint32_t key) const override {
    return platform::keysHeldInFrame(script_, g_frameCounter + 1).count(key) != 0;
  }
  void showMessage(const char* text, const char* caption) override {
    std::fprintf(stderr, "playshot: message box \"%s\" (%s)\n", text, caption);
  }

 private:
  platform::Window& inner_;
  const platform::KeyScript& script_;
};

bool savePicture(const std::string& path) {
  std::vector<uint32_t> pixels;
  if (!platform::readGlBackBuffer(*g_device, pixels)) return false;
  databuild::Bytes png =
      databuild::encodePng(platform::BACK_BUFFER_WIDTH, platform::BACK_BUFFER_HEIGHT, pixels);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: playshot <data dir> <key script> <out dir> <frame>:<name> ...\n");
    return 2;
  }
  std::ifstream scriptFile(argv[2]);
  std::stringstream text;
  text << scriptFile.rdbuf();
  platform::KeyScript script;
  std::string error;
  if (!scriptFile || !platform::parseKeyScript(text.str(), &script, &error)) {
    std::fprintf(stderr, "playshot: %s: %s\n", argv[2], error.empty() ? "cannot be read" : error.c_str());
    return 1;
  }
  std::map<uint32_t, std::string> shots;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    const long frame = colon == std::string::npos ? 0 : std::atol(arg.substr(0, colon).c_str());
    if (frame <= 0 || colon + 1 >= arg.size()) {
      std::fprintf(stderr, "playshot: bad shot '%s' (want <frame>:<name>)\n", argv[i]);
      return 2;
    }
    shots[static_cast<uint32_t>(frame)] = arg.substr(colon + 1);
  }

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetMainReady();
  platform::SdlWindow sdlWindow;
  ScriptedWindow window(sdlWindow, script);
  platform::SystemClock clock;
  std::unique_ptr<platform::Files> files(platform::createDirectoryFiles(argv[1]));
  platform::NullAudio audio;
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files.get();
  std::unique_ptr<platform::GraphicsBackend> graphics = platform::createGlBackend(sdlWindow);
  platform::g_platform.graphics = graphics.get();
  platform::g_platform.audio = &audio;
  installGameHooks();
  if (!startGame() || !g_device) {
    std::fprintf(stderr, "playshot: the game did not start\n");
    return 1;
  }
  int status = 0;
  for (const auto& [frame, name] : shots) {
    while (g_running && g_frameCounter < frame) pumpMessageLoop();
    if (!g_running) {
      std::fprintf(stderr, "playshot: the game ended before frame %u\n", frame);
      status = 1;
      break;
    }
    const std::string path = std::string(argv[3]) + "/" + name + ".png";
    if (!savePicture(path)) {
      std::fprintf(stderr, "playshot: %s could not be written\n", path.c_str());
      status = 1;
      break;
    }
    std::printf("frame %u -> %s\n", frame, path.c_str());
  }
  shutdownGame();
  sdlWindow.destroy();
  SDL_Quit();
  return status;
}
