/*
 * Runs frames of a booted game and checks where a text given to showMessageBox ends up: in glyphs
 * drawn by the game or in a system box. The fixture starts a task that opens a box in its first
 * update, so one step leaves a box pending, and g_log then tells whether the game's own draw and
 * update still run. Keys and window events go in through h, and the recorded draws and messages
 * are read back from it.
 */
#include "render/game_message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "render/device.h"
#include "render/glyph_codes.h"
#include "render/resources.h"
#include "render_test_util.h"

namespace {

constexpr char MAP_FAIL[] = "マップデータのロードに失敗";  // 13 glyphs

std::vector<std::string> g_log;
int g_returnPressesSeen = 0;

// Shows the box in its first update and notes what runs after it.
void boxOpenerUpdate(TaskSlot* self) {
  g_log.emplace_back("update");
  // Counted before the tag check, so that updates after the first look for the key too.
  if (keyPressed(KEY_RETURN)) ++g_returnPressesSeen;
  if (self->tag) return;
  self->tag = 1;
  showMessageBox(MAP_FAIL, "error");
  g_log.emplace_back("after the box");
}
void boxOpenerDraw(TaskSlot*) { g_log.emplace_back("draw"); }

class GameMessageBox : public BootedGame {
 protected:
  void SetUp() override {
    BootedGame::SetUp();
    g_log.clear();
    g_returnPressesSeen = 0;
    // With this set, the Japanese text is drawn in glyphs while plain ASCII still goes to the
    // system box.
    h.window.systemBoxAsciiOnly = true;
    startTask(takeTaskSlot(50), 1, boxOpenerUpdate, boxOpenerDraw);
  }
  int glyphDraws() const {
    int n = 0;
    for (const platform::RecordedDraw& d : h.graphics.draws) n += d.texture == g_fontTexture;
    return n;
  }
};

TEST_F(GameMessageBox, JapaneseTextIsShownInGlyphsUntilConfirmed) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(h.step(1), 1);
  // The caller goes on at once; the text is on stderr, not in a system box.
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw", "update", "after the box"}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("error: ") + MAP_FAIL),
            std::string::npos);
  EXPECT_TRUE(h.window.messages.empty());
  EXPECT_EQ(pendingMessageBoxes(), 1);

  // The box takes the frames: the game neither draws nor updates.
  g_log.clear();
  h.graphics.clearLog();
  ASSERT_EQ(h.step(3), 3);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(glyphDraws(), 3 * 13);
  EXPECT_EQ(h.graphics.callsOf(platform::CallKind::Present).size(), 3u);

  // Return closes it; the press does not reach the game.
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
  // Still held in the frame after the box closes: the game then sees the key down but not newly
  // pressed, so its count stays 0.
  h.holdKeysInFrame(g_frameCounter + 2, {KEY_RETURN});
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(pendingMessageBoxes(), 0);
  EXPECT_TRUE(g_log.empty());
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw", "update"}));
  EXPECT_EQ(g_returnPressesSeen, 0);
}

TEST_F(GameMessageBox, EscapeAndZCloseBoxesInTurn) {
  ASSERT_EQ(h.step(1), 1);
  showMessageBox("イベントデータのロードに失敗", "error");
  EXPECT_EQ(pendingMessageBoxes(), 2);
  // The frames at +1 and +3 get no key, so one fresh press closes one box: Escape the first, Z the
  // second.
  h.holdKeysInFrame(g_frameCounter + 2, {KEY_ESCAPE});
  h.holdKeysInFrame(g_frameCounter + 4, {KEY_Z});
  ASSERT_EQ(h.step(2), 2);
  EXPECT_EQ(pendingMessageBoxes(), 1);
  ASSERT_EQ(h.step(2), 2);
  EXPECT_EQ(pendingMessageBoxes(), 0);
}

TEST_F(GameMessageBox, ClosingTheWindowDuringABoxShutsDown) {
  ASSERT_EQ(h.step(2), 2);
  ASSERT_EQ(pendingMessageBoxes(), 1);
  h.window.events.push_back(platform::WindowEvent::CloseRequested);
  // None of the three frames asked for is run, and the waiting box is dropped instead of holding
  // up the exit.
  EXPECT_EQ(h.step(3), 0);
  EXPECT_TRUE(h.quit());
  EXPECT_EQ(pendingMessageBoxes(), 0);
  EXPECT_EQ(exitCode(), EXIT_OK);
}

TEST_F(GameMessageBox, LegibleTextsAndTextsWithoutGraphicsGoToTheSystemBox) {
  showMessageBox("no data file", "");
  ASSERT_EQ(h.window.messages.size(), 1u);
  EXPECT_EQ(h.window.messages[0].text, "no data file");
  releaseGraphics();
  showMessageBox(MAP_FAIL, "error");
  ASSERT_EQ(h.window.messages.size(), 2u);
  EXPECT_EQ(h.window.messages[1].text, MAP_FAIL);
}

TEST(GameMessageBoxText, Utf8BecomesGlyphCodes) {
  // The space gives the blank code; the underscore and the byte 0xFF, which occurs in no valid
  // UTF-8, give one missing code each.
  const std::vector<uint32_t> codes = glyphCodesOfUtf8("マA _\xff");
  const std::vector<uint32_t> want = {glyphs::findCodeOf(U'マ'), glyphs::findCodeOf(U'A'),
                                      GLYPH_CODE_BLANK, GLYPH_CODE_MISSING, GLYPH_CODE_MISSING};
  EXPECT_EQ(codes, want);
  EXPECT_NE(want[0], 0u);
  EXPECT_NE(want[1], 0u);
}

}  // namespace
