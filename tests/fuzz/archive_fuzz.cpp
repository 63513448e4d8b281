// The data archive: the reader's table checks, then, for an archive they
// accept, the whole start-up on it (textures, models and sounds made from its
// entries, the title) and a few frames. Every entry an accepted archive
// gives must lie inside its bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "booted_game.h"
#include "core/archive.h"
#include "core/shell.h"
#include "field/map_data.h"
#include "frontend/game_setup.h"

namespace {

constexpr int FRAMES = 4;

void checkEntries(const uint8_t* data, size_t size) {
  for (int i = 0; i < DATA_ENTRY_COUNT; ++i) {
    uint32_t count = 0;
    const uint8_t* entry = archiveEntry(data, i, &count);
    if (!entry || entry < data + 4 || static_cast<size_t>(entry - data) + count > size) __builtin_trap();
  }
  uint32_t count = 1;
  if (archiveEntry(data, DATA_ENTRY_COUNT, &count) || count != 0 || archiveEntry(data, -1, nullptr))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool valid = isValidDataArchive(data, size);
  if (valid != describeDataArchiveDamage(data, size).empty()) __builtin_trap();
  if (!valid) return 0;
  checkEntries(data, size);

  static const std::vector<uint8_t> maps = databuild::writeMapPack({fuzzgame::smallMap(0, 10)});
  static const std::vector<uint8_t> events = databuild::writeEventPack({""});
  auto g = std::make_unique<fuzzgame::Game>();
  fuzzgame::installBackends(g.get());
  g->files.writeWholeFile(DATA_ARCHIVE_FILE, data, size);
  g->files.writeWholeFile(MAP_PACK_FILE, maps.data(), maps.size());
  g->files.writeWholeFile(EVENT_PACK_FILE, events.data(), events.size());
  if (startGame() && g->window.exists()) {
    for (int frame = 0; frame < FRAMES && g->window.exists(); ++frame)
      if (!fuzzgame::runFrameWithKeys(g.get(), frame == 2 ? 0x20 : 0)) break;
    // Closed the way the window's close button does it.
    if (g->window.exists()) {
      g->window.events.push_back(platform::WindowEvent::CloseRequested);
      while (pumpMessageLoop()) {
      }
    }
  }
  platform::g_platform = {};
  return 0;
}
