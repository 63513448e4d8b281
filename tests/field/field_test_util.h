// A game booted on the test backends with small maps written as rows of
// characters and loaded through the map pack.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/map_data.h"
#include "core/task_pool.h"
#include "harness/harness.h"
#include "harness/test_data.h"
#include "render/camera.h"
#include "writers.h"

namespace fieldtest {

// '.' soil floor (1), 'g' grass (2), '#' raised block (17), 'B' black raised
// block (18), '^' mountain (15), '~' water (45), ':' floor over water (46);
// any other character is its own byte.
inline uint8_t codeOf(char c) {
  switch (c) {
    case '.': return 1;
    case 'g': return 2;
    case '#': return 17;
    case 'B': return 18;
    case '^': return 15;
    case '~': return 45;
    case ':': return 46;
    default: return static_cast<uint8_t>(c);
  }
}

inline databuild::MapDef mapOfRows(const std::vector<std::string>& rows, uint32_t kind = 0,
                                   uint32_t interval = 10) {
  databuild::MapDef m;
  m.height = static_cast<uint32_t>(rows.size());
  m.width = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
  m.encounterKind = kind;
  m.encounterInterval = interval;
  for (const std::string& r : rows)
    for (char c : r) {
      m.cells.push_back(codeOf(c));
      m.events.push_back(0);
    }
  return m;
}

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.writeFile("data.dat", harness::buildMinimalGameArchive());
    ASSERT_EQ(h.boot(), 1);
    ASSERT_TRUE(h.window.messages.empty()) << h.window.messages[0].text;
    // Start from an empty pool, without the title the start-up opened.
    killAllTasks();
    h.graphics.clearLog();
    // No camera has set the view yet: every cell counts as in view.
    for (platform::Plane& p : g_frustumPlanes) p = platform::Plane{};
  }

  // Writes a pack holding the map as map 0 and loads it.
  void loadMap(const databuild::MapDef& map) {
    h.writeFile(MAP_PACK_FILE, databuild::writeMapPack({map}));
    g_currentMap = 0;
    ASSERT_EQ(loadMapFromPack(MAP_PACK_FILE), 1);
  }
  void loadRows(const std::vector<std::string>& rows, uint32_t kind = 0, uint32_t interval = 10) {
    loadMap(mapOfRows(rows, kind, interval));
  }

  harness::GameHarness h;
};

}  // namespace fieldtest
