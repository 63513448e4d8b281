// Booted games on small maps for the event tests: EventFieldTest loads a
// walled map with an event layer and texts through the packs and records the
// events started instead of running them; EventTest writes event blocks
// directly and steps the real runner one frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "event/event_runner.h"
#include "event/placement.h"
#include "field/field_hooks.h"
#include "field/field_test_util.h"
#include "field/grid.h"
#include "sound/sound.h"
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

class EventTest : public fieldtest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    // 6 x 5 cells: a floor inside a ring of blocks.
    loadRows({"######", "#....#", "#....#", "#....#", "######"});
    std::memset(g_eventTexts, 0, EVENT_TEXT_SIZE);
    g_eventCount = 3;
    for (uint32_t& f : g_eventFlags) f = 0;
  }

  // The cleaned text of event n (1-based).
  static void setEvent(int n, const std::string& text) {
    uint8_t* block = g_eventTexts + static_cast<size_t>(n - 1) * EVENT_TEXT_BLOCK_SIZE;
    std::memset(block, 0, EVENT_TEXT_BLOCK_SIZE);
    std::memcpy(block, text.data(), text.size());
  }
  // Writes event 1 and starts it; its first command runs in the second frame.
  void start(const std::string& text) {
    setEvent(1, text);
    ASSERT_EQ(startEvent(1), 1);
  }
  // One frame with these keys going down in it.
  void frame(std::vector<int> keys = {}) {
    h.holdKeysInFrame(g_frameCounter + 1, std::move(keys));
    h.graphics.clearLog();
    ASSERT_EQ(h.step(1), 1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  static bool running() { return eventRunnerWork() != nullptr; }
  static EventRunnerWork* runner() { return eventRunnerWork(); }
  static bool soundRequested(int id) { return g_soundRequests[id].requested == 1; }
};

}  // namespace eventtest
