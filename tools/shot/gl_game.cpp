#include "gl_game.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/shell.h"
#include "frontend/game_setup.h"
#include "platform/platform.h"
#include "render/device.h"
#include "writers.h"

namespace shot {
namespace {

// The real window with the keys of a script.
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
    std::fprintf(stderr, "message box: %s (%s)\n", text, caption);
  }

 private:
  platform::Window& inner_;
  const platform::KeyScript& script_;
};

}  // namespace

GlGame::GlGame(const char* dataDir, const platform::KeyScript* keys, const platform::GlOptions& options) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetMainReady();
  files_.reset(platform::createDirectoryFiles(dataDir));
  if (keys) scripted_ = std::make_unique<ScriptedWindow>(window_, *keys);
  platform::g_platform.window = scripted_ ? scripted_.get() : &window_;
  platform::g_platform.clock = &clock_;
  platform::g_platform.files = files_.get();
  graphics_ = platform::createGlBackend(window_, options);
  platform::g_platform.graphics = graphics_.get();
  platform::g_platform.audio = &audio_;
}

GlGame::~GlGame() {
  if (started_) shutdownGame();
  window_.destroy();
  SDL_Quit();
}

bool GlGame::start() {
  installGameHooks();
  started_ = startGame() != 0;
  return started_ && g_device != nullptr;
}

bool saveBackBuffer(const std::string& path) {
  std::vector<uint32_t> pixels;
  if (!g_device || !platform::readGlBackBuffer(*g_device, pixels)) return false;
  const databuild::Bytes png =
      databuild::encodePng(platform::BACK_BUFFER_WIDTH, platform::BACK_BUFFER_HEIGHT, pixels);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace shot
