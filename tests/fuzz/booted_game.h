// The game booted once on the test backends for the fuzz targets that play:
// no display, no sound card, message boxes recorded, and files held in
// memory (no disk work per input). Frames are run straight through the
// shell's render and update passes, without the frame wait.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "field/map_data.h"
#include "frontend/game_setup.h"
#include "harness/test_data.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_window.h"
#include "platform/testing/null_audio.h"
#include "platform/testing/recording_device.h"
#include "writers.h"

namespace fuzzgame {

// Whole files by name, in memory. Start-up reads from two threads at once.
class MemoryFiles final : public platform::Files {
 public:
  bool readWholeFile(const char* name, std::vector<uint8_t>& out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(name);
    if (it == files_.end()) return false;
    out = it->second;
    return true;
  }
  bool writeWholeFile(const char* name, const void* data, size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto* b = static_cast<const uint8_t*>(data);
    files_[name].assign(b, b + size);
    return true;
  }
  bool lastWriteTime(const char* name, platform::LocalTime& out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!files_.count(name)) return false;
    out = platform::LocalTime{2000, 1, 1, 0, 0, 0};
    return true;
  }
  void remove(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.erase(name);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> files_;
};

struct Game {
  platform::FakeWindow window;
  platform::FakeClock clock;
  platform::RecordingGraphics graphics;
  platform::NullAudio audio;
  MemoryFiles files;
  bool running = false;
};

// Puts the game's backends and hooks in place.
inline void installBackends(Game* g) {
  platform::g_platform = {};
  platform::g_platform.window = &g->window;
  platform::g_platform.clock = &g->clock;
  platform::g_platform.files = &g->files;
  platform::g_platform.graphics = &g->graphics;
  platform::g_platform.audio = &g->audio;
  installGameHooks();
}

// Keys a fuzzed byte holds down: bit i holds KEYS[i].
inline constexpr int KEYS[8] = {KEY_DOWN, KEY_UP, KEY_RIGHT, KEY_LEFT, KEY_ESCAPE, KEY_RETURN, KEY_Z, KEY_SHIFT};

// The game with the minimal data archive, these maps and event texts; booted
// again whenever an input has made it quit.
inline Game* bootedGame(const std::vector<databuild::MapDef>& maps, const std::vector<std::string>& events) {
  static std::unique_ptr<Game> g;
  if (g && g->running) return g.get();
  g.reset();
  g = std::make_unique<Game>();
  installBackends(g.get());
  auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    g->files.writeWholeFile(name, bytes.data(), bytes.size());
  };
  put("data.dat", databuild::writeArchive(harness::minimalGameEntries()));
  put(MAP_PACK_FILE, databuild::writeMapPack(maps));
  put(EVENT_PACK_FILE, databuild::writeEventPack(events));
  g->running = startGame() != 0;
  if (!g->running) __builtin_trap();
  return g.get();
}

// Holds the keys of the byte and runs one frame (of the game or of its own
// message box); false once the game has quit. Without `render` the frame
// only updates: drawing reads the state and changes nothing the update
// reads, and it is most of a frame's cost.
inline bool runFrameWithKeys(Game* g, uint8_t keys, bool render = true) {
  g->window.keysDown.clear();
  for (int i = 0; i < 8; ++i)
    if (keys & (1u << i)) g->window.keysDown.insert(g_keys[KEYS[i]].virtualKey);
  g->graphics.clearLog();
  if (g->audio.device()) g->audio.device()->calls.clear();
  if (pendingMessageBoxes()) {
    runMessageBoxFrame();
  } else {
    ++g_frameCounter;
    if (render) renderFrame();
    updateFrame();
    if (g_running == 0) shutdownGame();
  }
  if (g_running == 0) {
    g->running = false;
    return false;
  }
  return true;
}

// Removes the save files an input's play has written, so that each input
// starts from none.
inline void removeSaveFiles(Game* g) {
  for (int n = 0; n < 5; ++n) {
    const std::string name = "save" + std::to_string(n) + ".dat";
    g->files.remove(name.c_str());
  }
}

// Forgets what the frames recorded that nothing reads, released textures
// and meshes among them: a new device (the options screen makes one) makes
// every texture anew, and the records of the old ones would pile up and
// slow every release down.
inline void forgetRecords(Game* g) {
  g->window.messages.clear();
  if (g->audio.device()) g->audio.device()->calls.clear();
  std::erase_if(g->graphics.textures, [](const platform::RecordedTexture& t) { return t.released; });
  std::erase_if(g->graphics.meshes, [](const platform::RecordedMesh& m) { return m.released; });
}

// 8 x 6: floor inside a ring of blocks, water in one corner.
inline databuild::MapDef smallMap(uint32_t encounterKind, uint32_t encounterInterval) {
  const char* rows[] = {"BBBBBBBB", "B......B", "B......B", "B....~~B", "B......B", "BBBBBBBB"};
  databuild::MapDef m;
  m.width = 8;
  m.height = 6;
  m.encounterKind = encounterKind;
  m.encounterInterval = encounterInterval;
  for (const char* r : rows)
    for (const char* c = r; *c; ++c) {
      m.cells.push_back(*c == 'B' ? 18 : *c == '~' ? 45 : 1);
      m.events.push_back(0);
    }
  return m;
}

}  // namespace fuzzgame
