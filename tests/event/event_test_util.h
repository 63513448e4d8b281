// A booted game with a small walled map whose event layer and event texts
// the test gives; started events are recorded, not run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/task_pool.h"
#include "event/placement.h"
#include "field/field_hooks.h"
#include "field/field_test_util.h"
#include "field/grid.h"
#include "state/party.h"
#include "writers.h"

namespace eventtest {

inline std::vector<int32_t> g_started;

inline int recordEvent(int32_t n) {
  g_started.push_back(n);
  return 0;
}

// Event layer characters: '.' none, '1'..'9' events 1..9, 'A'.. events 10..
inline uint8_t eventOf(char c) {
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 10);
  return 0;
}

class EventFieldTest : public fieldtest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    g_started.clear();
    g_fieldHooks.startEvent = recordEvent;
    for (uint32_t& f : g_eventFlags) f = 0;
  }
  void TearDown() override {
    g_placementHooks = defaultPlacementHooks();
    for (uint32_t& f : g_eventFlags) f = 0;
  }

  // A 7 x 6 field inside a ring of walls, with the given event rows, and
  // the event texts (one '@'-ended block each) as map 0's text.
  void loadEvents(const std::vector<std::string>& events, const std::string& text) {
    killAllTasks();
    databuild::MapDef m = fieldtest::mapOfRows({
        "#######",
        "#.....#",
        "#.....#",
        "#.....#",
        "#.....#",
        "#######",
    });
    for (size_t r = 0; r < events.size(); ++r)
      for (size_t c = 0; c < events[r].size(); ++c) m.events[r * m.width + c] = eventOf(events[r][c]);
    h.writeFile(MAP_PACK_FILE, databuild::writeMapPack({m}));
    h.writeFile(EVENT_PACK_FILE, databuild::writeEventPack({text}));
    g_currentMap = 0;
    ASSERT_EQ(loadMapAndEvents(MAP_PACK_FILE, EVENT_PACK_FILE), 1);
  }

  static void centre(float col, float row, float* x, float* z) {
    *x = col;
    *z = row;
    cellToWorld(x, z);
  }
  // The live task of a group in slots 40..89, the n-th in slot order.
  static TaskSlot* objectOfGroup(uint32_t group, int n = 0) {
    for (int s = 40; s < 90; ++s)
      if (g_taskPool[s].inUse && g_taskPool[s].group == group && n-- == 0) return &g_taskPool[s];
    return nullptr;
  }
  static int liveObjects() {
    int n = 0;
    for (int s = 40; s < 90; ++s) n += g_taskPool[s].inUse ? 1 : 0;
    return n;
  }
};

}  // namespace eventtest
