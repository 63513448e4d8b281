// The event pack reader and the placement of its records on a small map.
// Input: one byte choosing the current map, one choosing the event count,
// then the bytes of epack.dat. Every object placed must belong to an event
// with a decoded block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "event/event_text.h"
#include "event/placement.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/fake_window.h"

namespace {

class MemoryFiles final : public platform::Files {
 public:
  bool readWholeFile(const char* name, std::vector<uint8_t>& out) override {
    if (std::strcmp(name, EVENT_PACK_FILE) != 0) return false;
    out = pack;
    return true;
  }
  bool writeWholeFile(const char*, const void*, size_t) override { return false; }
  bool lastWriteTime(const char*, platform::LocalTime&) override { return false; }
  std::vector<uint8_t> pack;
};

constexpr int32_t kWidth = 8, kHeight = 6;

// Open floor inside a ring of walls; the inner cells carry events 1..24.
void setUpMap() {
  g_mapWidth = kWidth;
  g_mapHeight = kHeight;
  int8_t next = 1;
  for (int32_t r = 0; r < kHeight; ++r)
    for (int32_t c = 0; c < kWidth; ++c) {
      bool edge = r == 0 || c == 0 || r == kHeight - 1 || c == kWidth - 1;
      g_mapCells[r * kWidth + c] = edge ? 17 : 1;
      g_mapEventCells[r * kWidth + c] = edge ? 0 : next++;
    }
  buildPassability();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFiles files;
  static platform::FakeWindow window;
  static bool ready = createTaskPool() && allocMapBuffers();
  if (!ready || size < 2) return 0;
  platform::g_platform.files = &files;
  platform::g_platform.window = &window;
  window.messages.clear();
  files.pack.assign(data + 2, data + size);

  clearTaskPool();
  clearMapBuffers();
  setUpMap();
  g_currentMap = data[0] % (MAP_COUNT + 2);
  g_eventCount = static_cast<int32_t>(data[1] % 32) - 2;
  float x = -3.0f, z = 3.0f;
  spawnParty(x, WALKER_GROUND_Y, z, 0.0f, SPAWN_WALK);
  if (!loadEventTexts(EVENT_PACK_FILE)) return 0;
  placeEventObjects();
  for (int frame = 0; frame < 3; ++frame) updateAllTasks();

  const int32_t placed = g_eventCount < EVENT_TEXT_BLOCK_COUNT ? g_eventCount : EVENT_TEXT_BLOCK_COUNT;
  for (int s = SLOT_SHARED_FIRST; s <= SLOT_AUTO_RUN_EVENT; ++s) {
    const TaskSlot& t = g_taskPool[s];
    if (t.inUse && (t.tag < 1 || static_cast<int32_t>(t.tag) > placed)) __builtin_trap();
  }
  return 0;
}
