// A booted game on a small open map whose event blocks a test writes
// directly, with one frame stepped at a time and the runner close at hand.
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
#include "field/field_test_util.h"
#include "sound/sound.h"
#include "state/party.h"

namespace eventtest {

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
