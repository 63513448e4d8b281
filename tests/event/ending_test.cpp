/*
 * Drives the ending through event command 97, through startEnding directly, and through
 * addEndingLine on a bare work block. The task tests step whole frames, read the EndingWork in its
 * task slot and compare the images the graphics recorder logged. A frame draws before it updates,
 * so the images show the state that the previous frame left; image checks therefore come one frame
 * later than the matching state checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/task_slots.h"
#include "event/ending_roll.h"
#include "event_test_util.h"
#include "render/menu_widgets.h"
#include "render/ui_test_util.h"

namespace {

using eventtest::EventTest;

const Rect4 DARK_TILE{3, 500, 35, 532};

int liveTasks() {
  int n = 0;
  for (int s = 0; s < TASK_SLOT_COUNT; ++s) n += g_taskPool[s].inUse ? 1 : 0;
  return n;
}

// Checks the group as well as inUse, because the cast to EndingWork is right only while the
// ending's own task holds the slot.
EndingWork* ending() {
  TaskSlot* slot = &g_taskPool[SLOT_ENDING_ROLL];
  return slot->inUse && slot->group == GROUP_ENDING_ROLL ? taskWork<EndingWork>(slot) : nullptr;
}

int imagesOf(const std::vector<ScreenImage>& images, const Rect4& texel, uint32_t tint) {
  return static_cast<int>(std::count_if(images.begin(), images.end(), [&](const ScreenImage& i) {
    return i.texel == texel && i.tint == tint;
  }));
}

using Ending = EventTest;

TEST_F(Ending, CommandFadesToBlackIn26FramesThenFreesEverythingAndStartsTheRoll) {
  start("#97#99");
  frame();  // enters the interpreter
  frame();  // command 97
  ASSERT_TRUE(running());
  EXPECT_EQ(runner()->step, fadeToEnding);
  EXPECT_EQ(runner()->fadeLevel, 0);
  for (int f = 1; f <= 25; ++f) {
    frame();
    ASSERT_EQ(runner()->fadeLevel, 10 * f);
  }
  // Drawn at the level the previous frame left: 300 tiles at alpha 250.
  frame();
  EXPECT_EQ(imagesOf(screenImages(h.graphics, UI_SHEET_SIZE), DARK_TILE, 0xFAFFFFFFu), 300);
  EXPECT_FALSE(running());
  EndingWork* roll = ending();
  ASSERT_NE(roll, nullptr);
  // The single live task is the roll itself, so the event runner has freed its own slot too.
  EXPECT_EQ(liveTasks(), 1);
  EXPECT_EQ(roll->state, feedEndingLines);

  // The roll's first update ran in that frame; the first line enters 200
  // updates after the roll starts.
  frames(198);
  // One update in the starting frame plus 198 makes 199. The 200th places the line at 510 and
  // moves it up by 1 at once, which gives 509.
  for (const EndingLine& line : roll->lines) EXPECT_EQ(line.active, 0u);
  frame();
  EXPECT_EQ(roll->lines[0].active, 1u);
  EXPECT_EQ(roll->lines[0].y, 509.0f);
  EXPECT_EQ(roll->nextLine, 1);
}

TEST_F(Ending, RollShowsThePromptOnlyOnceTheLastLineIsGoneThenReturnsToTheTitle) {
  killAllTasks();
  ASSERT_EQ(startEnding(), 1);
  EXPECT_EQ(startEnding(), 0);  // the slot is taken
  EndingWork* roll = ending();
  ASSERT_NE(roll, nullptr);
  int updates = 0, mostOnScreen = 0;
  while (roll->state != waitEndingKey && updates < 5000) {
    frame({KEY_Z, KEY_RETURN});  // ignored until the prompt shows
    ++updates;
    ASSERT_NE(ending(), nullptr) << updates;
    int on = 0;
    for (const EndingLine& line : roll->lines) on += line.active ? 1 : 0;
    mostOnScreen = std::max(mostOnScreen, on);
    if (updates == 201) {
      // Drawn after the update that brought line 0 in: the dark screen, then
      // the line centred at y 509.
      const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
      EXPECT_EQ(imagesOf(images, DARK_TILE, 0xFFFFFFFFu), 300);
      // The 300 tiles plus one image for the line. It comes last in the log, so it lies over the
      // tiles.
      ASSERT_EQ(images.size(), 301u);
      EXPECT_EQ(images.back().texel, (Rect4{928, 745, 1001, 765}));
      EXPECT_EQ(images.back().screen, (Rect4{284, 509, 357, 529}));
    }
  }
  // The sixteenth line enters at update 3200 and leaves above -30 at 3740.
  EXPECT_EQ(updates, 3741);
  EXPECT_EQ(mostOnScreen, 3);
  const Rect4 prompt{841, 1043, 915, 1069};
  EXPECT_EQ(imagesOf(screenImages(h.graphics, UI_SHEET_SIZE), prompt, 0xFFFFFFFFu), 0);
  frame();
  const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
  ASSERT_EQ(imagesOf(images, prompt, 0xFFFFFFFFu), 1);
  EXPECT_EQ(images.back().screen, (Rect4{560, 450, 634, 476}));
  EXPECT_NE(ending(), nullptr);

  frame({KEY_Z});
  EXPECT_EQ(ending(), nullptr);
  EXPECT_TRUE(g_taskPool[SLOT_TITLE_SCREEN].inUse);
}

TEST_F(Ending, AddingALineFillsTheFirstFreeOneAndSkipsWhenAllSixAreOnScreen) {
  EndingWork w{};
  for (int n = 0; n < ENDING_LINES_ON_SCREEN; ++n) ASSERT_EQ(addEndingLine(&w, n), 1);
  EXPECT_EQ(addEndingLine(&w, 6), 0);
  w.lines[2].active = 0;
  ASSERT_EQ(addEndingLine(&w, 9), 1);
  EXPECT_EQ(w.lines[2].y, 510.0f);
  EXPECT_EQ(w.lines[2].rect[0], 863.0f);
  EXPECT_EQ(w.lines[2].rect[3], 966.0f);
}

}  // namespace
