// Arbitrary bytes as an event script: the game is booted once on the test
// backends (no display, no sound card, message boxes recorded), a small map
// is loaded, and every input becomes the text of events 1 and 2. Event 1 is
// started and the game runs frame by frame, the input's bytes also deciding
// which keys go down, until the event has ended or the frame limit is
// reached.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "event/event_runner.h"
#include "field/map_data.h"
#include "frontend/game_setup.h"
#include "harness/harness.h"
#include "harness/test_data.h"
#include "platform/platform.h"
#include "state/party.h"
#include "writers.h"

namespace {

constexpr int kFrameLimit = 2000;
// Keys a script may wait for; bit i of a frame's byte holds key i down.
constexpr int kKeys[8] = {KEY_DOWN, KEY_UP, KEY_RIGHT, KEY_LEFT, KEY_ESCAPE, KEY_RETURN, KEY_Z, KEY_SHIFT};

struct Game {
  platform::FakeWindow window;
  platform::FakeClock clock;
  platform::RecordingGraphics graphics;
  platform::NullAudio audio;
  std::unique_ptr<platform::Files> files;
  bool running = false;
};

std::string workDirectory() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/nv-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    dir = made ? made : "/tmp";
  }
  return dir;
}

void writeFile(platform::Files& files, const char* name, const std::vector<uint8_t>& bytes) {
  files.writeWholeFile(name, bytes.data(), bytes.size());
}

databuild::MapDef smallMap() {
  // 8 x 6: floor inside a ring of blocks, water in one corner.
  const char* rows[] = {"BBBBBBBB", "B......B", "B......B", "B....~~B", "B......B", "BBBBBBBB"};
  databuild::MapDef m;
  m.width = 8;
  m.height = 6;
  m.encounterKind = 0;
  m.encounterInterval = 10;
  for (const char* r : rows)
    for (const char* c = r; *c; ++c) {
      m.cells.push_back(*c == 'B' ? 18 : *c == '~' ? 45 : 1);
      m.events.push_back(0);
    }
  return m;
}

// The game, booted again whenever an input has made it quit.
Game* game() {
  static std::unique_ptr<Game> g;
  if (g && g->running) return g.get();
  g.reset();
  g = std::make_unique<Game>();
  g->files.reset(platform::createDirectoryFiles(workDirectory().c_str()));
  platform::g_platform = {};
  platform::g_platform.window = &g->window;
  platform::g_platform.clock = &g->clock;
  platform::g_platform.files = g->files.get();
  platform::g_platform.graphics = &g->graphics;
  platform::g_platform.audio = &g->audio;
  installGameHooks();
  writeFile(*g->files, "data.dat", databuild::writeArchive(harness::minimalGameEntries()));
  writeFile(*g->files, MAP_PACK_FILE, databuild::writeMapPack({smallMap()}));
  writeFile(*g->files, EVENT_PACK_FILE, databuild::writeEventPack({""}));
  g->running = startGame() != 0;
  if (!g->running) __builtin_trap();
  return g.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game* g = game();
  killAllTasks();
  resetStartState();
  resetNewGameState();
  g_currentMap = 0;
  if (loadMapFromPack(MAP_PACK_FILE) != 1) __builtin_trap();
  std::memset(g_eventTexts, 0, EVENT_TEXT_SIZE);
  const size_t n = std::min<size_t>(size, EVENT_TEXT_BLOCK_SIZE);
  if (n) {
    std::memcpy(g_eventTexts, data, n);
    std::memcpy(g_eventTexts + EVENT_TEXT_BLOCK_SIZE, data, n);
  }
  g_eventCount = 2;
  if (startEvent(1) != 1) __builtin_trap();

  for (int frame = 0; frame < kFrameLimit; ++frame) {
    g->window.keysDown.clear();
    const uint8_t keys = size ? data[(static_cast<size_t>(frame) * 7) % size] : 0;
    for (int i = 0; i < 8; ++i)
      if (keys & (1u << i)) g->window.keysDown.insert(g_keys[kKeys[i]].virtualKey);
    g->graphics.clearLog();
    const uint32_t before = g_frameCounter;
    while (g_frameCounter == before)
      if (!pumpMessageLoop()) {
        g->running = false;
        return 0;
      }
    if (!eventRunnerWork()) break;
  }
  g->window.messages.clear();
  if (g->audio.device()) g->audio.device()->calls.clear();
  return 0;
}
