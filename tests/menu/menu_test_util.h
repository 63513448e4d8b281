// The camp menus on the test backends: a game booted with the minimal data
// set, the task pool empty and paused as under the field menu, a party and
// inventory set up by the test, frames stepped with held keys, and what the
// last frame drew read back as images of the interface sheet.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "field/field_test_util.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/walkers.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "render/ui_test_util.h"
#include "sound/sound.h"
#include "state/inventory.h"
#include "state/party.h"

namespace menutest {

// The x of an image centred across the screen.
inline float centredX(const float* image) {
  return roundHalfAway((640 - (image[2] - image[0])) / 2);
}

class CampMenuTest : public fieldtest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    for (InventorySlot& s : g_inventory) s = {ITEM_NONE, 0};
    resetMonsterRoster();
  }

  // Party entries 0..n-1 become whole copies of these characters.
  static void setParty(std::initializer_list<int32_t> ids) {
    std::vector<int32_t> slots, chars(ids);
    for (size_t i = 0; i < chars.size(); ++i) slots.push_back(static_cast<int32_t>(i));
    ASSERT_EQ(setUpParty(slots.data(), chars.data(), static_cast<int32_t>(chars.size())), 1);
  }
  // A map of rows with the field view and the party standing on the cell
  // (column, row), one frame run.
  void startField(const std::vector<std::string>& rows, float column, float row, float heading) {
    loadRows(rows);
    ASSERT_EQ(createFieldViewTask(), 1);
    float x = column, z = row;
    cellToWorld(&x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, heading, SPAWN_WALK), 1);
    frame();
  }
  // A captured monster in a roster entry.
  static void capture(int32_t entry, uint32_t monster) {
    RosterEntry& e = g_monsterRoster[entry];
    e.inUse = 1;
    copyCharacterRecord(e.record, g_monsterTable[monster]);
    e.record.side = SIDE_PARTY;
    e.record.rosterIndex = static_cast<uint32_t>(entry);
    g_rosterCount = countRosterMonsters();
  }

  // One frame with the keys held; the draw log then holds that frame's
  // draws, made before its update read the keys.
  void frame(std::vector<int> keys = {}) {
    h.holdKeysInFrame(g_frameCounter + 1, std::move(keys));
    h.graphics.clearLog();
    ASSERT_EQ(h.step(1), 1);
  }
  // A key pressed and let go: the log then shows the frame after it acted.
  void press(std::vector<int> keys) {
    frame(std::move(keys));
    frame();
  }
  void pressEach(std::initializer_list<int> keys) {
    for (int k : keys) press({k});
  }
  static bool requested(int id) { return g_soundRequests[id].requested == 1; }
  static bool fieldRuns() { return g_taskPool[SLOT_FIELD_PROBE].updateOn == 1; }

  std::vector<ScreenImage> images() const { return screenImages(h.graphics, UI_SHEET_SIZE); }
  // Whether the last frame drew the sheet image at its top left (x, y).
  bool drawnAt(float x, float y, const float* rect) const {
    for (const ScreenImage& i : images())
      if (i.texture == g_uiAtlas && i.screen.l == x && i.screen.t == y && i.texel.l == rect[0] &&
          i.texel.t == rect[1] && i.texel.r == rect[2] && i.texel.b == rect[3])
        return true;
    return false;
  }
  bool drawnAt(float x, float y, const TexelRect& r) const {
    const float rect[4] = {r.left, r.top, r.right, r.bottom};
    return drawnAt(x, y, rect);
  }
  // Whether the sheet image was drawn anywhere in the last frame.
  bool drawn(const float* rect) const {
    for (const ScreenImage& i : images())
      if (i.texture == g_uiAtlas && i.texel.l == rect[0] && i.texel.t == rect[1] &&
          i.texel.r == rect[2] && i.texel.b == rect[3])
        return true;
    return false;
  }
  // The standard digits drawn from (x, y) rightward, read back as a number
  // (-1 when none starts there).
  int32_t numberAt(float x, float y) const {
    const DigitRectTable table = standardDigitTable();
    const std::vector<ScreenImage> all = images();
    // The digit drawn with its top left at (x, y), or -1.
    auto digitAt = [&](float dx, float& right) {
      for (const ScreenImage& i : all) {
        if (i.screen.l != dx || i.screen.t != y) continue;
        for (int d = 0; d < 10; ++d)
          if (i.texel.l == table.rects[d][0] && i.texel.t == table.rects[d][1]) {
            right = i.screen.r;
            return d;
          }
      }
      return -1;
    };
    float right = x;
    int d = digitAt(x, right);
    if (d < 0) return -1;
    int32_t value = 0;
    while (d >= 0) {
      value = value * 10 + d;
      d = digitAt(right + 1, right);
    }
    return value;
  }

  // A stand-in task in a low slot that tells whether the paused field runs.
  static constexpr int SLOT_FIELD_PROBE = 0;
  void addFieldProbe() {
    TaskSlot* s = takeTaskSlot(SLOT_FIELD_PROBE);
    ASSERT_NE(s, nullptr);
    startTask(s, 1, nullptr, nullptr);
    setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  }
};

}  // namespace menutest
