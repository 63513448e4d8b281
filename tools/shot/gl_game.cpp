#include "gl_game.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/archive.h"
#include "core/shell.h"
#include "core/util.h"
#include "field/map_data.h"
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
  // Keys are polled in the update pass of frame g_frameCounter, the frame
  // the script names (the frame counter goes up as a frame begins).
  bool isKeyDown(uint32_t key) const override {
    return platform::keysHeldInFrame(script_, g_frameCounter).count(key) != 0;
  }
  // The shell has written the text to stderr; a system box would wait for a
  // click no script gives.
  void showMessage(const char*, const char*) override {}
  bool canShowText(const char* text) const override { return inner_.canShowText(text); }

 private:
  platform::Window& inner_;
  const platform::KeyScript& script_;
};

// The game's three data files come from one directory; every other name (the
// save files) is read and written in another.
class DataAndSaveFiles final : public platform::Files {
 public:
  DataAndSaveFiles(const char* dataDir, const char* saveDir)
      : data_(platform::createDirectoryFiles(dataDir)),
        saves_(platform::createDirectoryFiles(saveDir)) {}
  bool readWholeFile(const char* name, std::vector<uint8_t>& out) override {
    return remember(of(name)).readWholeFile(name, out);
  }
  bool writeWholeFile(const char* name, const void* data, size_t size) override {
    return remember(*saves_).writeWholeFile(name, data, size);
  }
  bool lastWriteTime(const char* name, platform::LocalTime& out) override {
    return remember(of(name)).lastWriteTime(name, out);
  }
  std::string pathOf(const char* name) const override {
    return of(name).pathOf(name);
  }
  std::string lastFailure() const override { return last_ ? last_->lastFailure() : ""; }

 private:
  platform::Files& of(const char* name) const {
    for (const char* dataName : {DATA_ARCHIVE_FILE, MAP_PACK_FILE, EVENT_PACK_FILE})
      if (std::strcmp(name, dataName) == 0) return *data_;
    return *saves_;
  }
  platform::Files& remember(platform::Files& files) {
    last_ = &files;
    return files;
  }
  std::unique_ptr<platform::Files> data_, saves_;
  platform::Files* last_ = nullptr;
};

}  // namespace

GlGame::GlGame(const char* dataDir, const platform::KeyScript* keys, const char* saveDir,
               const platform::GlOptions& options) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetMainReady();
  if (!saveDir) {
    tempSaveDir_ = std::make_unique<platform::ScratchDir>("nv-shot-saves");
    if (!tempSaveDir_->ok()) std::fprintf(stderr, "%s\n", tempSaveDir_->error().c_str());
    saveDir = tempSaveDir_->path().c_str();
  }
  files_ = std::make_unique<DataAndSaveFiles>(dataDir, saveDir);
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
  // Without its save folder the game would write its saves where it runs.
  if (tempSaveDir_ && !tempSaveDir_->ok()) return false;
  installGameHooks();
  started_ = startGame() != 0;
  // A scripted run replays: the same seed as the headless harness's clock,
  // so a key script plays the same game in both.
  if (started_ && scripted_) seedRandom(seed);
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
