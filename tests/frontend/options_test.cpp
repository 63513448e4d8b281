/*
 * Drives the options screen by key presses, opened from the title or in field mode, and checks its
 * rows, the stored settings, the graphics device and the music. Opening copies the settings into
 * the work area as 0 or 1, Left and Right change only these copies, and closing writes them back.
 * Closing also recreates the device if a display row differs, and returns to the title or lets the
 * frozen field tasks run, depending on the mode. Tests that reopen the screen clear the task pool
 * first, because a second opening is refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "core/task_slots.h"
#include "frontend/options_screen.h"
#include "frontend/title.h"
#include "frontend_test_util.h"
#include "render/menu_widgets.h"
#include "render/ui_test_util.h"

namespace {

using frontendtest::BootedTitle;

OptionsWork* options() { return taskWork<OptionsWork>(&g_taskPool[SLOT_OPTIONS_SCREEN]); }

class Options : public BootedTitle {
 protected:
  void SetUp() override {
    BootedTitle::SetUp();
    h.step(1);  // the title enters its menu
  }
  // From the title: Down to the options item, then Z.
  void openFromTitle() {
    press({KEY_DOWN});
    press({KEY_Z});
    ASSERT_TRUE(slotLive(SLOT_OPTIONS_SCREEN));
  }
  // Moves the cursor from row 0 to the row and flips it.
  void flipRow(int row) {
    // Needs the cursor on row 0 and brings it back there, so calls can follow one another.
    for (int i = 0; i < row; ++i) press({KEY_DOWN});
    press({KEY_RIGHT});
    for (int i = 0; i < row; ++i) press({KEY_UP});
  }
  size_t deviceRequests() const { return h.graphics.deviceRequests.size(); }
};

TEST_F(Options, OpensFromTheTitleOverTheBackdropAndOnlyOnce) {
  openFromTitle();
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_EQ(g_taskPool[SLOT_OPTIONS_SCREEN].group, GROUP_OPTIONS_SCREEN);
  EXPECT_EQ(options()->mode, OPTIONS_TITLE_MODE);
  EXPECT_EQ(options()->panelY, 120.0f);
  // Refused because the slot is taken; the backdrop drawn below shows that the screen is still in
  // title mode.
  EXPECT_EQ(openOptions(120, OPTIONS_FIELD_MODE), 0);
  EXPECT_TRUE(musicPlaying(MUSIC_OPENING));

  h.graphics.clearLog();
  h.step(1);
  const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
  ASSERT_EQ(images.size(), 300u + 2 + 6 * 2 + 1);  // backdrop, panel, caption, rows, cursor
  // Images are in drawing order: 0 to 299 backdrop, 300 panel, 301 caption, then a label and a
  // value per row, with the cursor after row 0's label. Rows are 25 pixels apart, so row 5 is at
  // 152 + 5 * 25 = 277 and its value is image 314.
  EXPECT_EQ(images[0].texel, (Rect4{404, 596, 436, 628}));
  EXPECT_EQ(images[300].screen, (Rect4{0, 120, 640, 399}));
  EXPECT_EQ(images[301].screen, (Rect4{108, 328, 533, 348}));  // caption centred
  // Row 0: label, cursor, "window" value; row 5 at y 277: label, "follow".
  EXPECT_EQ(images[302].screen, (Rect4{100, 152, 200, 171}));
  EXPECT_EQ(images[303].screen, (Rect4{80, 152, 91, 173}));
  EXPECT_EQ(images[304].texel, (Rect4{1481, 162, 1580, 181}));
  EXPECT_EQ(images[304].screen.l, 400);
  EXPECT_EQ(images[314].texel, (Rect4{1241, 338, 1337, 358}));
  EXPECT_EQ(images[314].screen.t, 277);
}

TEST_F(Options, TheCursorWrapsAndLeftOrRightFlipsItsRow) {
  struct Case {
    // The keys of one inner list go down in the same frame and compete; separate lists are pressed
    // one after another.
    std::vector<std::vector<int>> presses;
    int32_t cursor;
    std::vector<uint32_t> values;
  };
  // Up, Right, Up, Left wraps to row 5, flips it, moves to row 4 and flips that. One key acts per
  // frame, so Down with Right moves to row 1 and leaves its value at 1.
  const Case cases[] = {
      {{{KEY_UP}}, 5, {1, 1, 1, 1, 1, 1}},
      {{{KEY_DOWN}, {KEY_DOWN}}, 2, {1, 1, 1, 1, 1, 1}},
      {{{KEY_UP}, {KEY_DOWN}}, 0, {1, 1, 1, 1, 1, 1}},
      {{{KEY_LEFT}}, 0, {0, 1, 1, 1, 1, 1}},
      {{{KEY_RIGHT}, {KEY_LEFT}}, 0, {1, 1, 1, 1, 1, 1}},
      {{{KEY_UP}, {KEY_RIGHT}, {KEY_UP}, {KEY_LEFT}}, 4, {1, 1, 1, 1, 0, 0}},
      {{{KEY_UP, KEY_DOWN}}, 5, {1, 1, 1, 1, 1, 1}},  // Up is tested first
      {{{KEY_DOWN, KEY_RIGHT}}, 1, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Killing the screen stores nothing, so the next case opens with all the switches at 1 again.
    killAllTasks();
    ASSERT_EQ(openOptions(120, OPTIONS_TITLE_MODE), 1);
    h.step(1);
    for (const std::vector<int>& keys : c.presses) press(keys);
    ASSERT_TRUE(slotLive(SLOT_OPTIONS_SCREEN));
    EXPECT_EQ(options()->cursor, c.cursor) << c.presses.size();
    EXPECT_EQ(std::vector<uint32_t>(options()->value, options()->value + 6), c.values);
  }
}

TEST_F(Options, ClosingStoresTheValuesAndRecreatesTheDeviceOnlyForDisplayChanges) {
  struct Case {
    std::vector<int> flips;  // rows flipped, in order
    int closeKey;
    bool recreated;
  };
  const Case cases[] = {
      {{0, 0}, KEY_RETURN, false},     // flipped twice: nothing changes
      {{4, 5}, KEY_Z, false},          // effects and the battle option
      {{0}, KEY_ESCAPE, true},         // Escape keeps the change
      {{1}, KEY_RETURN, true},
      {{2}, KEY_Z, true},
  };
  for (const Case& c : cases) {
    // Closing stored the flips of the case before, so the settings must be reset for the expected
    // values to start from all ones.
    setDefaultSettings();
    killAllTasks();
    ASSERT_EQ(openOptions(120, OPTIONS_TITLE_MODE), 1);
    h.step(1);
    uint32_t expected[OPTION_ROW_COUNT] = {1, 1, 1, 1, 1, 1};
    for (int row : c.flips) {
      flipRow(row);
      expected[row] ^= 1;
    }
    // Taken after the flips, so a rise in either count comes from the closing key alone.
    const size_t requestsBefore = deviceRequests();
    const size_t placementsBefore = h.window.placements.size();
    press({c.closeKey});
    EXPECT_FALSE(slotLive(SLOT_OPTIONS_SCREEN));
    EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
    // Listed in row order, so that index i matches row i of the screen and of expected.
    const uint32_t stored[OPTION_ROW_COUNT] = {g_windowed, g_vsync,     g_depth24,
                                               g_musicOn,  g_effectsOn, g_battleOption};
    EXPECT_EQ(std::vector<uint32_t>(stored, stored + 6), std::vector<uint32_t>(expected, expected + 6))
        << c.flips.size();
    EXPECT_EQ(deviceRequests() > requestsBefore, c.recreated) << c.flips[0];
    EXPECT_EQ(h.window.placements.size() > placementsBefore, c.recreated);
    if (!c.recreated) continue;
    ASSERT_NE(h.graphics.device(), nullptr);
    const platform::DeviceSettings& s = h.graphics.deviceRequests.back();
    EXPECT_EQ(s.windowed, expected[0] != 0);
    EXPECT_EQ(s.vsync, expected[1] != 0);
    EXPECT_EQ(s.depth24, expected[2] != 0);
    EXPECT_EQ(h.window.placements.back(), expected[0] != 0);
  }
}

TEST_F(Options, MusicFollowsTheSwitchInEachMode) {
  // Off in title mode: the opening music stops and the title leaves it off.
  openFromTitle();
  flipRow(3);
  press({KEY_RETURN});
  EXPECT_EQ(g_musicOn, 0u);
  EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_FALSE(musicPlaying(MUSIC_OPENING));

  // On again in field mode: the field music, and the frozen tasks run again.
  killAllTasks();
  TaskSlot* other = takeTaskSlot(SLOT_FIELD_VIEW);
  startTask(other, GROUP_FIELD_VIEW, [](TaskSlot*) {}, [](TaskSlot*) {});
  // The freeze comes before the screen opens, so the screen's own task keeps running; closing has
  // to switch the other task on again.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  ASSERT_EQ(openOptions(120, OPTIONS_FIELD_MODE), 1);
  h.step(1);
  h.graphics.clearLog();
  h.step(1);
  // No backdrop in field mode: the panel is the first image.
  EXPECT_EQ(screenImages(h.graphics, UI_SHEET_SIZE)[0].texel, (Rect4{0, 1768, 640, 2047}));
  // The switch still holds 0 from the title half of the test, so this flip turns the music on.
  flipRow(3);
  press({KEY_Z});
  EXPECT_EQ(g_musicOn, 1u);
  EXPECT_TRUE(musicPlaying(MUSIC_FIELD));
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_FALSE(slotLive(SLOT_OPTIONS_SCREEN));
  EXPECT_NE(other->updateOn, 0u);
}

TEST_F(Options, ASwitchHoldingAnotherValueCountsAsOn) {
  g_effectsOn = 7;
  g_windowed = 0xFFFFFFFFu;
  killAllTasks();
  ASSERT_EQ(openOptions(120, OPTIONS_TITLE_MODE), 1);
  // Bringing the value to 0 or 1 matters for the flip: inverting the low bit of 7 would give 6,
  // which is still on. The untouched window switch is stored back as 1 too.
  EXPECT_EQ(options()->value[4], 1u);
  EXPECT_EQ(options()->value[0], 1u);
  h.step(1);
  flipRow(4);
  press({KEY_RETURN});
  EXPECT_EQ(g_effectsOn, 0u);
  EXPECT_EQ(g_windowed, 1u);
}

TEST_F(Options, AFailedRecreationEndsTheGame) {
  openFromTitle();
  // A display row has to change, or closing would not ask for a new device and nothing could fail.
  flipRow(0);
  h.graphics.deviceCreationsToFail = 2;  // at 60 Hz and at the default rate
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
  h.step(3);
  EXPECT_TRUE(h.quit());
}

}  // namespace
