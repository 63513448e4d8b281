/*
 * Steps the event runner frame by frame through messages, questions, label jumps and its start and
 * end, then checks the screen it draws. The runner's `step` holds what it does next: interpretStep
 * reads commands, while runMessageStep and chooseAnswerStep keep control until a key hands it
 * back. Starting an event freezes the other field tasks, and ending it releases them unless a map
 * change is under way. Frame counts are exact, and images appear one frame after the command that
 * causes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/runner_parts.h"
#include "event_test_util.h"
#include "field/field_view.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "render/glyph_table.h"
#include "render/menu_widgets.h"
#include "render/resources.h"
#include "render/ui_test_util.h"

namespace {

using eventtest::EventTest;

// "c,c,...,0," for n codes starting at 13.
std::string codes(int n) {
  // The codes run from 13 to 22 and then repeat, so neighbours differ and a misplaced code is
  // noticed. codes(2) is "13,14,0,", where the 0 ends the line.
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(13 + i % 10) + ",";
  return s + "0,";
}

class Runner : public EventTest {};

// Typing goes through all three lines, empty ones too, and each line end costs a frame. Two codes
// on one line take 2 + 3 frames, and a message without lines still takes 3.
TEST_F(Runner, TheTypewriterTakesOneFramePerCodeAndOnePerLineEnd) {
  struct Case {
    const char* name;
    std::string message;  // count and lines after "#5,"
    int frames;           // frames after the command's own until typing is done
    uint32_t lineCount;
  };
  const Case cases[] = {
      {"two codes on one line", "1," + codes(2), 2 + 3, 1},
      {"codes on three lines", "3," + codes(1) + codes(4) + codes(2), 7 + 3, 3},
      {"no line at all", "0,", 0 + 3, 0},
      {"a full line of 24 codes", "1," + codes(24), 24 + 3, 1},
      {"five lines are cut to three", "5," + codes(1) + codes(1) + codes(1) + codes(1) + codes(1),
       3 + 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    start("#5," + c.message + "#2,7,#99,");
    frames(2);  // enter, then the message command
    EXPECT_EQ(runner()->step, &runMessageStep);
    EXPECT_EQ(runner()->lineCount, c.lineCount);
    // Stops one frame short, so that the two checks fix the very frame in which typing is done.
    frames(c.frames - 1);
    EXPECT_LT(runner()->typeLine, 3u);
    frame();
    EXPECT_EQ(runner()->typeLine, 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(0, std::memcmp(&runner()->shownLines[i], &runner()->sourceLines[i], sizeof(GlyphLine)));
    // Confirmed, the next command runs in the frame after; the extra lines
    // of a long message were skipped.
    frame({KEY_RETURN});
    EXPECT_EQ(runner()->step, &interpretStep);
    EXPECT_TRUE(soundRequested(SOUND_PUYO));
    frame();
    EXPECT_EQ(g_eventFlags[7], 1u);
    g_eventFlags[7] = 0;
  }
}

TEST_F(Runner, AFullLineEndsInTheFrameAfterItsLastCode) {
  start("#5,2," + codes(24) + codes(1) + "#99,");
  // Entry and the command take two frames and the codes 24 more. The column then stands at 24, and
  // moving to the next line needs a frame of its own.
  frames(2 + 24);
  EXPECT_EQ(runner()->typeLine, 0u);
  EXPECT_EQ(runner()->typeColumn, 24u);
  frame();
  EXPECT_EQ(runner()->typeLine, 1u);
  EXPECT_EQ(runner()->typeColumn, 0u);
  frame();
  EXPECT_EQ(runner()->shownLines[1].codes[0], 13u);
}

TEST_F(Runner, ReturnCompletesTheMessageWithoutConfirmingIt) {
  start("#5,2," + codes(6) + codes(6) + "#99,");
  frames(3);
  // Entry, command and one typed code: the second code is not there yet, so the key press below
  // really cuts the typing short.
  EXPECT_EQ(runner()->shownLines[0].codes[1], 0u);
  frame({KEY_Z});
  EXPECT_EQ(runner()->typeLine, 3u);
  EXPECT_EQ(runner()->shownLines[1].codes[5], runner()->sourceLines[1].codes[5]);
  EXPECT_TRUE(soundRequested(SOUND_PUYO));
  EXPECT_EQ(runner()->step, &runMessageStep);
  frames(5);  // waits for a new press
  EXPECT_EQ(runner()->step, &runMessageStep);
  frame({KEY_RETURN});
  frame();
  EXPECT_FALSE(running());
}

// A question whose answers lead to setting flag 1 or flag 2.
const std::string kQuestion = "#6," + codes(2) + codes(1) + codes(1) + "yes,no," +
                              "#99,yes#2,1,#99,no#2,2,#99,";

TEST_F(Runner, AQuestionJumpsToTheLabelOfTheChosenAnswer) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // one per frame before confirming
    int choice;
  };
  const Case cases[] = {
      {"confirmed at once", {}, 0},
      {"down", {KEY_DOWN}, 1},
      {"right", {KEY_RIGHT}, 1},
      {"down on answer 2 stays", {KEY_DOWN, KEY_DOWN}, 1},
      {"down then up", {KEY_DOWN, KEY_UP}, 0},
      {"left on answer 1 stays", {KEY_LEFT}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    g_eventFlags[1] = g_eventFlags[2] = 0;
    start(kQuestion);
    frames(2);
    EXPECT_EQ(runner()->step, &chooseAnswerStep);
    // The second code is there right after the command, since a question is not typed out.
    EXPECT_EQ(runner()->shownLines[0].codes[1], 14u);  // shown at once
    for (int key : c.keys) {
      frame({key});
      // Expected for each press, also for one that leaves the choice where it was.
      EXPECT_TRUE(soundRequested(SOUND_PUYO));
      frame();  // released
    }
    EXPECT_EQ(runner()->choice, c.choice);
    frame({KEY_RETURN});
    EXPECT_EQ(runner()->step, &interpretStep);
    // The jump was made when the answer was confirmed, so this frame already runs the command
    // behind the label, and the next one runs #99.
    frame();
    EXPECT_EQ(g_eventFlags[1], c.choice == 0 ? 1u : 0u);
    EXPECT_EQ(g_eventFlags[2], c.choice == 1 ? 1u : 0u);
    frame();
    EXPECT_FALSE(running());
  }
}

TEST_F(Runner, ALabelNotFoundEndsTheEvent) {
  struct Case {
    const char* name;
    std::string labels;
  };
  // The search runs forward only: a label standing before the question is
  // not found, and an empty label matches the end of the text.
  const Case cases[] = {{"absent", "zzz,zzz,"}, {"before", "pre,pre,"}, {"empty", ",,"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // The commands behind the labels would set flag 1 if a failed search simply read on. The read
    // position goes to the end of the text instead, where there is nothing left to run.
    start("pre#6," + codes(1) + codes(1) + codes(1) + c.labels + "#2,1,#99,");
    frames(2);
    frame({KEY_RETURN});
    frame();
    EXPECT_FALSE(running());
    EXPECT_EQ(g_eventFlags[1], 0u);
  }
}

TEST_F(Runner, JumpToLabelStaysInsideAFullBlock) {
  // A block of 10240 bytes without a 0 that ends in "abc": a label is found
  // up to the block's last byte, one that would run past it is not.
  std::string text(EVENT_TEXT_BLOCK_SIZE, 'x');
  text.replace(text.size() - 3, 3, "abc");
  setEvent(1, text);
  const uint8_t* block = eventBlock(0);
  struct Case {
    const char* label;
    uint32_t readPos;
  };
  // readPos is the byte after the label. "xa" fills bytes 10236 and 10237, which gives 10238, the
  // size less 2. "abcd" matches three bytes and then meets the block's end, so it counts as not
  // found, like "q", and leaves the full size.
  const Case cases[] = {{"xa", EVENT_TEXT_BLOCK_SIZE - 2}, {"ab", EVENT_TEXT_BLOCK_SIZE - 1},
                        {"abcd", EVENT_TEXT_BLOCK_SIZE}, {"q", EVENT_TEXT_BLOCK_SIZE}};
  for (const Case& c : cases) {
    EventRunnerWork w{};
    jumpToLabel(&w, block, c.label);
    EXPECT_EQ(w.readPos, c.readPos) << c.label;
  }
  // Only the first 20 bytes of a label count.
  EXPECT_EQ(measureLabel("0123456789012345678901234"), 20u);
}

TEST_F(Runner, StartEventIsRefusedWhileSomethingElseIsOpen) {
  struct Case {
    const char* name;
    int takenSlot;  // -1: none
    int32_t event;
  };
  const Case cases[] = {
      {"field menu open", SLOT_FIELD_MENU, 1},  {"battle running", SLOT_BATTLE_CONTROLLER, 1},
      {"an event running", SLOT_EVENT_RUNNER, 1}, {"event 0", -1, 0},
      {"beyond the map's events", -1, 4},       {"negative", -1, -1},
  };
  setEvent(1, "#99,");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // The group is 1 whatever the slot, so the refusal depends on the slot being taken and not on
    // what kind of task holds it.
    if (c.takenSlot >= 0) startTask(takeTaskSlot(c.takenSlot), 1, nullptr, nullptr);
    TaskSlot* other = takeTaskSlot(50);
    startTask(other, 1, nullptr, nullptr);
    EXPECT_EQ(startEvent(c.event), 0);
    EXPECT_EQ(other->updateOn, 1u);  // nothing was frozen
    // Left out where the test itself has taken the runner's slot.
    if (c.takenSlot != SLOT_EVENT_RUNNER) {
      EXPECT_FALSE(running());
    }
  }
  killAllTasks();
  EXPECT_EQ(startEvent(3), 1);
  EXPECT_EQ(runner()->eventIndex, 2u);
  EXPECT_EQ(runner()->portrait, PORTRAIT_NONE);
  EXPECT_EQ(runner()->step, &enterInterpreter);
}

int g_updates = 0;
void countUpdate(TaskSlot*) { ++g_updates; }

TEST_F(Runner, AnEventFreezesTheFieldAndReleasesItWhenItEnds) {
  float x = 2, z = 2;
  cellToWorld(&x, &z);
  ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 0, SPAWN_WALK), 1);
  ASSERT_EQ(createCamera(x, 0.15f, z, 270, 60, cameraFollowLeader), 1);
  ASSERT_EQ(createFieldViewTask(), 1);
  startTask(takeTaskSlot(50), 1, countUpdate, nullptr);
  // The countdown starts away from the interval, so reading 9 after the event shows that it was
  // set back.
  g_encounterInterval = 9;
  g_encounterCountdown = 2;
  start("#10,3,#99,");
  for (int i : {SLOT_CAMERA, SLOT_FIELD_VIEW, SLOT_EVENT_RUNNER})
    EXPECT_EQ(g_taskPool[i].updateOn, 1u) << i;
  for (int i : {0, 3, 50}) EXPECT_EQ(g_taskPool[i].updateOn, 0u) << i;
  // Frozen tasks go on being drawn, so the field stays visible behind the event.
  EXPECT_EQ(g_taskPool[50].drawOn, 1u);
  g_updates = 0;
  // Entry, command 10 and three frames of waiting. Command 99 comes in the sixth frame.
  frames(5);
  EXPECT_EQ(g_updates, 0);
  EXPECT_TRUE(running());
  frame();  // command 99
  EXPECT_FALSE(running());
  EXPECT_EQ(g_encounterCountdown, 9);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
  frame();
  // Released tasks take their first update in the frame after the event's last one.
  EXPECT_EQ(g_updates, 1);
}

TEST_F(Runner, AnEventEndingDuringAMapChangeLeavesTheFieldFrozen) {
  for (int slot : {SLOT_WARP, SLOT_MAP_RELOAD}) {
    SCOPED_TRACE(slot);
    killAllTasks();
    startTask(takeTaskSlot(50), 1, countUpdate, nullptr);
    start("#99,");
    // Started after the event, so the map change is already there when command 99 looks for it.
    // The field then stays frozen.
    startTask(takeTaskSlot(slot), slot == SLOT_WARP ? GROUP_WARP : GROUP_MAP_RELOAD, nullptr,
              nullptr);
    frames(2);
    EXPECT_FALSE(running());
    EXPECT_EQ(g_taskPool[50].updateOn, 0u);
  }
}

TEST_F(Runner, WalkersAreSnappedOntoTheGrid) {
  ASSERT_EQ(spawnParty(1.0f, WALKER_GROUND_Y, 1.0f, 0, SPAWN_WALK), 1);
  WalkerWork* leader = taskWork<WalkerWork>(&g_taskPool[0]);
  leader->x = 1.5f;
  leader->z = -0.75f;
  leader->subStepsLeft = 5;
  leader->speed = DASH_SPEED;
  start("#99,");
  // No frame has run yet: starting the event already moves x from 1.5 to 2 and z from -0.75 to -1.
  // It also drops the rest of the step and the dash, so the walker does not carry on from between
  // two cells when it is released.
  EXPECT_EQ(leader->x, 2.0f);
  EXPECT_EQ(leader->z, -1.0f);
  EXPECT_EQ(leader->subStepsLeft, 0);
  EXPECT_EQ(leader->speed, WALK_SPEED);
}

class RunnerDrawing : public EventTest {
 protected:
  // Keeps the images of one texture. `sheet` has to be that texture's size, because the texel
  // rectangles are worked out from it.
  std::vector<ScreenImage> images(platform::TextureHandle texture, float sheet) {
    std::vector<ScreenImage> out;
    for (const ScreenImage& i : screenImages(h.graphics, sheet))
      if (i.texture == texture) out.push_back(i);
    return out;
  }
  // Compares the source rectangle, the top left corner and the tint; the size on screen is not
  // checked.
  bool drawnAt(const float* texel, float x, float y, uint32_t tint) {
    for (const ScreenImage& i : images(g_uiAtlas, UI_SHEET_SIZE))
      if (i.texel == Rect4{texel[0], texel[1], texel[2], texel[3]} && i.screen.l == x &&
          i.screen.t == y && i.tint == tint)
        return true;
    return false;
  }
};

TEST_F(RunnerDrawing, PortraitsStandOnTheBottomEdge) {
  start("#19,13,#10,2,#19,14,#10,2,#19,100,#10,2,#99,");
  const float* rect = g_portraitRects[13];
  const float y = 480.0f - (rect[3] - rect[1]);
  frames(3);  // drawn from the frame after the command
  EXPECT_TRUE(drawnAt(rect, -4, y, 0xFFFFFFFF));
  // The second command 19 runs in frame 6, three frames after the wait began in frame 3, and its
  // portrait is drawn in frame 7. A single image means that it replaced the first.
  frames(4);
  EXPECT_TRUE(drawnAt(g_portraitRects[14], -4, y, 0xFFFFFFFF));
  EXPECT_EQ(images(g_uiAtlas, UI_SHEET_SIZE).size(), 1u);
  frames(4);
  EXPECT_TRUE(running());
  // Number 100 has no portrait, so the old one is taken away and nothing is drawn in its place.
  EXPECT_TRUE(images(g_uiAtlas, UI_SHEET_SIZE).empty());
}

TEST_F(RunnerDrawing, TheFrameStaysWhileTheTextShowsOnlyDuringMessages) {
  start("#4,1,#5,1," + codes(3) + "#10,3,#4,0,#10,3,#99,");
  frames(2);
  const float inside[4] = {3, 500, 511, 592};
  frame();  // the message types its first code
  EXPECT_TRUE(drawnAt(inside, 126, 368, 0x64FFFFFF));
  frames(6);  // all three codes shown: drawn from the pen at 140
  std::vector<ScreenImage> glyphs = images(g_fontTexture, FONT_SHEET_SIZE);
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].screen.l, 140.0f);
  const GlyphRecord& g = g_glyphTable[13];
  // The pen moves on by the glyph's width in the font sheet plus 4.
  EXPECT_EQ(glyphs[1].screen.l, 140.0f + (g.right - g.left) + 4);
  frame({KEY_RETURN});
  frame();  // the wait: the text is gone, the frame stays
  EXPECT_TRUE(images(g_fontTexture, FONT_SHEET_SIZE).empty());
  EXPECT_TRUE(drawnAt(inside, 126, 368, 0x64FFFFFF));
  // Command 10 with 3 delays command 4 by four frames, and the fifth is the first one drawn
  // without the frame.
  frames(5);
  EXPECT_TRUE(images(g_uiAtlas, UI_SHEET_SIZE).empty());
}

TEST_F(RunnerDrawing, TheAnswerBarLiesOverTheChosenAnswer) {
  start(kQuestion);
  frames(3);
  EXPECT_TRUE(drawnAt(ANSWER_BAR_RECT, 126, 402, 0x64FFFFFF));
  // Two codes of the question and one for each answer.
  EXPECT_EQ(images(g_fontTexture, FONT_SHEET_SIZE).size(), 4u);
  frame({KEY_DOWN});
  frame();
  // The bar moves down by 28. It takes the extra frame because the one with the key press still
  // drew the old choice.
  EXPECT_TRUE(drawnAt(ANSWER_BAR_RECT, 126, 430, 0x64FFFFFF));
}

}  // namespace
