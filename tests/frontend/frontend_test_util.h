// A game booted on the test backends for the title, its screens and the map
// changes: keys pressed one frame at a time, the music that plays, and a map
// pack of 23 small enclosed maps told apart by their widths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "field/map_data.h"
#include "harness/harness.h"
#include "harness/test_data.h"
#include "sound/sound.h"
#include "writers.h"

namespace frontendtest {

// Map m is 6 + m cells wide and 5 high, blocks around a soil floor, with an
// encounter interval of 20 + m.
inline int32_t widthOfMap(int m) { return 6 + m; }
inline int32_t intervalOfMap(int m) { return 20 + m; }

inline std::vector<databuild::MapDef> smallMaps() {
  std::vector<databuild::MapDef> maps;
  for (int m = 0; m < MAP_COUNT; ++m) {
    databuild::MapDef d;
    d.width = static_cast<uint32_t>(widthOfMap(m));
    d.height = 5;
    d.encounterInterval = static_cast<uint32_t>(intervalOfMap(m));
    for (uint32_t r = 0; r < d.height; ++r)
      for (uint32_t c = 0; c < d.width; ++c) {
        const bool edge = r == 0 || c == 0 || r == d.height - 1 || c == d.width - 1;
        d.cells.push_back(edge ? 17 : 1);
        d.events.push_back(0);
      }
    maps.push_back(d);
  }
  return maps;
}

class BootedTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    h.writeFile("data.dat", harness::buildMinimalGameArchive());
    ASSERT_EQ(h.boot(), 1);
    ASSERT_TRUE(h.window.messages.empty()) << h.window.messages[0].text;
  }

  void writeMaps() {
    h.writeFile(MAP_PACK_FILE, databuild::writeMapPack(smallMaps()));
    h.writeFile(EVENT_PACK_FILE, databuild::writeEventPack({}));
  }
  // The keys go down in the next frame and up in the one after it.
  void press(std::vector<int> keys) {
    h.holdKeysInFrame(g_frameCounter + 1, std::move(keys));
    h.step(2);
  }
  bool musicPlaying(int id) {
    platform::NullAudioDevice* d = h.audio.device();
    return d && d->isPlaying(g_soundBuffers[id]);
  }
  bool slotLive(int slot) const { return g_taskPool[slot].inUse != 0; }
  int liveSlotCount() const {
    int n = 0;
    for (int i = 0; i < TASK_SLOT_COUNT; ++i) n += g_taskPool[i].inUse != 0;
    return n;
  }

  harness::GameHarness h;
};

}  // namespace frontendtest
