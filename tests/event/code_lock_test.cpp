/*
 * Runs scripts with command 42 frame by frame and checks the four-digit lock it opens, from the
 * keys to the label where the script goes on. The tests start a script through the fixture, press
 * keys in counted frames and then look at three shared places: the lock's task slot, the runner's
 * current step and event flags 1 and 2. The frame counts matter, because the runner and the lock
 * hand over to each other between frames. Tests that loop over cases clear the tasks first, since
 * a lock left open would carry over. Drawing and the digit conversion are checked separately.
 */
#include "event/code_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/runner_parts.h"
#include "event_test_util.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/resources.h"
#include "render/ui_test_util.h"

namespace {

using eventtest::EventTest;

// The lock expecting `expected`; the right number sets flag 1, a wrong one
// or giving up sets flag 2.
std::string lockScript(const std::string& expected) {
  // The #99 right after the command ends the event with both flags at 0 if no jump is made, so a
  // set flag proves that its label was reached.
  return "#42," + expected + ",ok,bad,#99,ok#2,1,#99,bad#2,2,#99,";
}

class CodeLock : public EventTest {
 protected:
  // Starts the script and runs until the lock reads keys: the command runs
  // in the second frame, the lock starts reading in the fourth.
  void open(const std::string& script) {
    start(script);
    // The third frame only switches the lock to handleCodeLockInput. A key sent in it would be
    // lost; the next frame's key is the first that counts.
    frames(3);
  }
  static TaskSlot* lockSlot() { return &g_taskPool[SLOT_CODE_LOCK]; }
  // Does not check that the slot is in use, so a test must have opened the lock before it calls
  // this.
  static CodeLockWork* lock() { return taskWork<CodeLockWork>(lockSlot()); }
  // Each key goes down in a frame of its own and is released in the next.
  void press(const std::vector<int>& keys) {
    for (int key : keys) {
      frame({key});
      frame();
    }
  }
  // Index 0 is the leftmost digit, the thousands, and index 3 the units. A vector lets a test
  // compare all the digits at once.
  static std::vector<int> digits() { return {lock()->digits, lock()->digits + CODE_LOCK_DIGITS}; }
};

TEST_F(CodeLock, OpensInSlot95AndTheRunnerWaitsUntilItCloses) {
  start(lockScript("1234"));
  frames(2);
  ASSERT_TRUE(lockSlot()->inUse);
  EXPECT_EQ(lockSlot()->group, GROUP_CODE_LOCK);
  EXPECT_EQ(lock()->expected, 1234u);
  EXPECT_STREQ(lock()->labels[0], "ok");
  EXPECT_STREQ(lock()->labels[1], "bad");
  EXPECT_EQ(lock()->cursor, 3);
  EXPECT_EQ(lock()->state, &enterCodeLockInput);
  EXPECT_EQ(runner()->step, &waitCodeLockClosed);

  frame({KEY_DOWN});  // the lock's first frame reads no key
  EXPECT_EQ(lock()->state, &handleCodeLockInput);
  // The down key would have made the last digit 1 if it had been read.
  EXPECT_EQ(digits(), (std::vector<int>{0, 0, 0, 0}));
  // Without a key the lock stays open and the runner keeps waiting.
  frames(20);
  EXPECT_TRUE(lockSlot()->inUse);
  EXPECT_EQ(runner()->step, &waitCodeLockClosed);
  EXPECT_EQ(g_eventFlags[1] + g_eventFlags[2], 0u);
}

TEST_F(CodeLock, ArrowsChooseADigitAndChangeItWithWrap) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<int> digits;
    int cursor;
  };
  const int L = KEY_LEFT, R = KEY_RIGHT, U = KEY_UP, D = KEY_DOWN;
  // The last case, traced: three lefts take the cursor from 3 to 0, down makes that digit 1, right
  // and up make the next 9, and right and three downs make the third 3.
  const Case cases[] = {
      {"right on the last digit stays", {R}, {0, 0, 0, 0}, 3},
      {"left moves one digit", {L}, {0, 0, 0, 0}, 2},
      {"left on the first digit stays", {L, L, L, L, L}, {0, 0, 0, 0}, 0},
      {"down adds one", {D, D}, {0, 0, 0, 2}, 3},
      {"up on 0 gives 9", {U}, {0, 0, 0, 9}, 3},
      {"down on 9 gives 0", {U, D}, {0, 0, 0, 0}, 3},
      {"ten downs come round", {D, D, D, D, D, D, D, D, D, D}, {0, 0, 0, 0}, 3},
      {"each digit on its own", {L, L, L, D, R, U, R, D, D, D}, {1, 9, 3, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No key in these cases closes the lock, so the previous case's lock and script are still
    // running here.
    killAllTasks();
    open(lockScript("0"));
    for (int key : c.keys) {
      frame({key});
      // Checked in the frame the key goes down, which is why press() is not used. The sound is
      // also expected when the cursor cannot move.
      EXPECT_TRUE(soundRequested(SOUND_PUYO));
      frame();
    }
    EXPECT_EQ(digits(), c.digits);
    EXPECT_EQ(lock()->cursor, c.cursor);
    EXPECT_TRUE(lockSlot()->inUse);
  }
}

TEST_F(CodeLock, ConfirmingOrGivingUpContinuesAtItsLabel) {
  struct Case {
    const char* name;
    const char* expected;
    std::vector<int> keys;
    int last;  // the key that closes the lock
    uint32_t entered;
    bool right;
  };
  const int L = KEY_LEFT, U = KEY_UP, D = KEY_DOWN;
  // Two downs on the units and four on the tens enter 0042, compared as the number 42. An expected
  // 10000 must not be cut to four digits. The escape case expects 0 while the lock shows 0000, so
  // ending at "bad" proves that nothing was compared.
  const Case cases[] = {
      {"0000 at once is 0", "0", {}, KEY_RETURN, 0, true},
      {"0000 is not 42", "42", {}, KEY_RETURN, 0, false},
      {"leading zeros: 0042", "42", {D, D, L, D, D, D, D}, KEY_Z, 42, true},
      {"a wrong digit", "43", {D, D, L, D, D, D, D}, KEY_RETURN, 42, false},
      {"9999", "9999", {U, L, U, L, U, L, U}, KEY_RETURN, 9999, true},
      {"above 9999 is never right", "10000", {U, L, U, L, U, L, U}, KEY_RETURN, 9999, false},
      {"escape gives up unchecked", "0", {}, KEY_ESCAPE, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // The previous case left one flag set, and the check before the label runs needs both at 0.
    g_eventFlags[1] = g_eventFlags[2] = 0;
    open(lockScript(c.expected));
    press(c.keys);
    frame({c.last});
    // Closed in this frame; the runner goes on with the next.
    EXPECT_FALSE(lockSlot()->inUse);
    EXPECT_EQ(runner()->step, &interpretStep);
    EXPECT_EQ(soundRequested(SOUND_PUYO), c.last == KEY_ESCAPE);
    if (c.last != KEY_ESCAPE) {
      // Read after the lock has closed: the work keeps its contents when the slot is released.
      EXPECT_EQ(lock()->entered, c.entered);
    }
    EXPECT_EQ(g_eventFlags[1] + g_eventFlags[2], 0u);
    // This frame runs the label's #2, and the one after it the #99 that ends the event.
    frame();
    EXPECT_EQ(g_eventFlags[1], c.right ? 1u : 0u);
    EXPECT_EQ(g_eventFlags[2], c.right ? 0u : 1u);
    frame();
    EXPECT_FALSE(running());
  }
}

// The script names two labels but holds neither. Confirming 0 against 7 looks for "bad"; the event
// must end there and not run on into #2, which would set flag 1.
TEST_F(CodeLock, AMissingLabelEndsTheEvent) {
  open("#42,7,ok,bad,#2,1,#99,");
  frame({KEY_RETURN});
  frame();
  EXPECT_FALSE(running());
  EXPECT_EQ(g_eventFlags[1], 0u);
}

TEST_F(CodeLock, DrawsTheWindowDigitsAndCursor) {
  // Texture, source rectangle, left and top edge and tint must all match exactly; the right and
  // bottom edges on screen are not compared.
  auto drawn = [this](const float* texel, float x, float y, uint32_t tint = 0xFFFFFFFF) {
    for (const ScreenImage& i : screenImages(h.graphics, UI_SHEET_SIZE))
      if (i.texture == g_uiAtlas && i.texel == Rect4{texel[0], texel[1], texel[2], texel[3]} &&
          i.screen.l == x && i.screen.t == y && i.tint == tint)
        return true;
    return false;
  };
  const DigitRectTable digit = standardDigitTable();
  const float inside[4] = {555, 568, 841, 735};
  const float topStrip[4] = {553, 566, 843, 568};

  open(lockScript("0"));
  EXPECT_TRUE(drawn(topStrip, 175, 100));
  EXPECT_TRUE(drawn(inside, 177, 102, 0x64FFFFFF));
  EXPECT_TRUE(drawn(CODE_LOCK_CAPTION_RECT, 259, 108));  // (640 - 122) / 2
  EXPECT_TRUE(drawn(CODE_LOCK_HELP_RECT, 179, 243));     // 178.5 rounded away
  EXPECT_TRUE(drawn(CODE_LOCK_FIELD_RECT, 282, 150));
  for (float x : {286.0f, 302.0f, 318.0f, 334.0f}) EXPECT_TRUE(drawn(digit.rects[0], x, 154)) << x;
  // The cursor stands 5 left of its digit: 334 - 5 here, and 318 - 5 = 313 after one step left.
  EXPECT_TRUE(drawn(CODE_LOCK_CURSOR_RECT, 329, 140));

  press({KEY_LEFT, KEY_DOWN});
  frame();
  EXPECT_TRUE(drawn(digit.rects[1], 318, 154));
  EXPECT_TRUE(drawn(CODE_LOCK_CURSOR_RECT, 313, 140));
  frame({KEY_ESCAPE});
  frame();
  EXPECT_FALSE(drawn(CODE_LOCK_FIELD_RECT, 282, 150));
}

// Values 0 to 9 become their characters, and 10 and -1, just outside that range, become 0. The
// count of 5 leaves the sixth value as it was.
TEST(CodeLockDigits, ConvertsDigitValuesToCharacters) {
  int8_t d[6] = {0, 4, 9, 10, -1, 2};
  convertDigitsToAscii(d, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d), 3), "049");
  EXPECT_EQ(d[3], 0);
  EXPECT_EQ(d[4], 0);
  EXPECT_EQ(d[5], 2);  // beyond the count
}

}  // namespace
