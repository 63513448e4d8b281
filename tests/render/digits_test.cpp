/*
 * Tests how a number is split into digits and how those digits are drawn from the interface sheet.
 * splitDigits returns a count and fills that many words, and the drawing functions turn each
 * counted word into one image, returning the total advance. The limits of the split therefore show
 * in the drawing: more than seven digits draw nothing, and a negative value draws a single 0
 * unless the coloured functions are used.
 */
#include "render/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/resources.h"
#include "render_test_util.h"
#include "ui_test_util.h"

namespace {

// Lies outside 0 to 9, so a word that was never written cannot pass for a digit.
constexpr uint32_t UNTOUCHED = 0xEEEEEEEE;

TEST(SplitDigits, WritesTheDigitsMostSignificantFirst) {
  struct Case {
    int32_t value;
    std::vector<uint32_t> digits;  // the first `count` words; empty for 0
  };
  const Case cases[] = {
      {0, {0}},
      {1, {1}},
      {10, {1, 0}},
      {9999999, {9, 9, 9, 9, 9, 9, 9}},
      {1000000, {1, 0, 0, 0, 0, 0, 0}},
      {10000000, {}},
      {INT32_MAX, {}},
  };
  for (const Case& c : cases) {
    uint32_t buf[MAX_SPLIT_DIGITS];
    for (uint32_t& d : buf) d = UNTOUCHED;
    ASSERT_EQ(splitDigits(c.value, buf), c.digits.size()) << c.value;
    // Checks the words past the count too: for 10 the first two hold 1 and 0 and the rest must
    // keep the marker.
    for (size_t i = 0; i < MAX_SPLIT_DIGITS; ++i)
      EXPECT_EQ(buf[i], i < c.digits.size() ? c.digits[i] : UNTOUCHED) << c.value << " word " << i;
  }
}

TEST(SplitDigits, NegativeValuesCountOneAndLeaveTheCallersZero) {
  // Any negative value, also one with seven or more digits.
  for (int32_t v : {-5, -1, -999999, -1000000, -9999999, INT32_MIN}) {
    uint32_t buf[MAX_SPLIT_DIGITS];
    for (uint32_t& d : buf) d = UNTOUCHED;
    // The count is 1 although nothing was written, so a caller that wants a 0 drawn must zero its
    // buffer before the call.
    EXPECT_EQ(splitDigits(v, buf), 1u) << v;
    for (uint32_t d : buf) EXPECT_EQ(d, UNTOUCHED) << v;
  }
}

using DigitDrawing = BootedGame;

// Screen rectangles and texel rectangles of the digit images drawn.
std::vector<ScreenImage> drawn(const platform::RecordingGraphics& g) { return screenImages(g, 2048); }

TEST_F(DigitDrawing, DigitsAdvanceTheirWidthPlusOneFromTheirTable) {
  const DigitRectTable standard = standardDigitTable();
  // The second digit starts at 100.25 + 6 = 106.25, and the returned 17 includes the gap after the
  // last digit.
  EXPECT_EQ(drawNumber(100.25f, 40.5f, 10), 17.0f);  // "1" 5 + 1, "0" 10 + 1
  const std::vector<ScreenImage> d = drawn(h.graphics);
  ASSERT_EQ(d.size(), 2u);
  // Positions are not rounded.
  EXPECT_EQ(d[0].screen, (Rect4{100.25f, 40.5f, 105.25f, 57.5f}));
  EXPECT_EQ(d[0].texel, (Rect4{1207, 140, 1212, 157}));
  EXPECT_EQ(d[1].screen, (Rect4{106.25f, 40.5f, 116.25f, 57.5f}));
  EXPECT_EQ(d[1].texel, (Rect4{standard.rects[0][0], 140, standard.rects[0][2], 157}));
  for (const ScreenImage& i : d) {
    EXPECT_EQ(i.tint, 0xFFFFFFFFu);
    EXPECT_EQ(i.texture, g_uiAtlas);
  }
  struct Case {
    float (*draw)(float, float, int32_t);
    int32_t value;
    float width;
  };
  // The widths add up per digit: seven nines give 7 * (10 + 1) = 77, and a large 10 gives (11 + 1)
  // + (17 + 1) = 30.
  const Case cases[] = {
      {drawSmallNumber, 0, 11}, {drawNumber, 0, 11},        {drawLargeNumber, 0, 18},
      {drawNumber, 1, 6},       {drawSmallNumber, 1, 9},    {drawLargeNumber, 10, 30},
      {drawNumber, 9999999, 77}, {drawNumber, 10000000, 0}, {drawSmallNumber, -5, 11},
  };
  for (const Case& c : cases) EXPECT_EQ(c.draw(0, 0, c.value), c.width) << c.value;
}

TEST_F(DigitDrawing, LargeDigitsHangFromOneTopAndTheZeroIsOneTaller) {
  drawLargeNumber(10, 20, 104);
  const std::vector<ScreenImage> d = drawn(h.graphics);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].screen, (Rect4{10, 20, 21, 40}));
  // The 0 starts one past the 1's right edge at 21 and is 21 high, against 20 for its neighbours.
  EXPECT_EQ(d[1].screen, (Rect4{22, 20, 39, 41}));
  EXPECT_EQ(d[2].screen, (Rect4{40, 20, 59, 40}));
  EXPECT_EQ(d[2].texel, (Rect4{836, 1, 855, 21}));
}

TEST_F(DigitDrawing, CountsOfDrawnDigitsAndScale) {
  struct Case {
    int32_t value;
    size_t images;
  };
  const Case cases[] = {{9999999, 7}, {10000000, 0}, {-5, 1}, {0, 1}, {105, 3}};
  for (const Case& c : cases) {
    // Draws accumulate in the log, so it is emptied before each count.
    h.graphics.clearLog();
    drawNumber(0, 0, c.value);
    EXPECT_EQ(h.graphics.draws.size(), c.images) << c.value;
  }
  // A negative value draws the caller's zero: digit 0.
  h.graphics.clearLog();
  drawSmallNumber(0, 0, -1000000);
  ASSERT_EQ(h.graphics.draws.size(), 1u);
  EXPECT_EQ(drawn(h.graphics)[0].texel, (Rect4{748, 29, 758, 41}));

  h.graphics.clearLog();
  // The scale applies to the digit but not to the gap: the 2 takes 10 * 2 + 1 = 21, the 1 takes 5
  // * 2 + 1 = 11, and the height is 17 * 2 = 34.
  EXPECT_EQ(drawDigitsScaled(5, 6, 21, 2, standardDigitTable()), 21.0f + 11.0f);
  const std::vector<ScreenImage> d = drawn(h.graphics);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].screen, (Rect4{5, 6, 25, 40}));
  EXPECT_EQ(d[1].screen, (Rect4{26, 6, 36, 40}));
}

TEST_F(DigitDrawing, ColouredDigitsAreTintedAndNegativeValuesDrawNothing) {
  EXPECT_EQ(drawNumberColoured(0, 0, 42, 0xFFFF4040), 22.0f);
  const std::vector<ScreenImage> d = drawn(h.graphics);
  ASSERT_EQ(d.size(), 2u);
  for (const ScreenImage& i : d) EXPECT_EQ(i.tint, 0xFFFF4040u);
  h.graphics.clearLog();
  // Unlike drawNumber, which draws a 0 for a negative value and advances by 11, the coloured form
  // draws nothing and returns 0.
  EXPECT_EQ(drawNumberColoured(0, 0, -1, 0xFFFF4040), 0.0f);
  EXPECT_EQ(drawDigitsColoured(0, 0, INT32_MIN, 0xFF000000, largeDigitTable()), 0.0f);
  EXPECT_TRUE(h.graphics.draws.empty());
}

}  // namespace
