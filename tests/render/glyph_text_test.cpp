/*
 * Checks how text is put together as glyph codes and then drawn. The first tests append runs and
 * numbers to a GlyphLine and compare its 24 places, where a 0 marks the end of the text and the
 * place to append at. The drawing tests use a booted game with recorded graphics and compare
 * screen rectangles with expectedLayout, which works them out from the glyph table. Whether a 0
 * ends a line or is merely skipped depends on the drawing function, and both cases are covered.
 */
#include "render/glyph_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/glyph_table.h"
#include "render/message_window.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "render_test_util.h"
#include "ui_test_util.h"

namespace {

GlyphLine lineOf(const std::vector<uint32_t>& codes) {
  GlyphLine line{};
  // Codes beyond the end of the line are dropped; places without a code keep the 0 they were
  // initialised with.
  for (size_t i = 0; i < codes.size() && i < MESSAGE_LINE_GLYPHS; ++i) line.codes[i] = codes[i];
  return line;
}

// Gives the whole line, not just its text, so a comparison also catches codes left behind the end.
std::vector<uint32_t> codesOf(const GlyphLine& line) {
  return std::vector<uint32_t>(line.codes, line.codes + MESSAGE_LINE_GLYPHS);
}

// n codes 100, 101, ... then zeros.
std::vector<uint32_t> counting(size_t n) {
  std::vector<uint32_t> v;
  for (size_t i = 0; i < n; ++i) v.push_back(100 + static_cast<uint32_t>(i));
  return v;
}

// Fills a short list with zeros to the full line length, to match what codesOf returns.
std::vector<uint32_t> padded(std::vector<uint32_t> v) {
  v.resize(MESSAGE_LINE_GLYPHS, 0);
  return v;
}

std::vector<uint32_t> concat(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  for (uint32_t c : b) a.push_back(c);
  return a;
}

TEST(AppendGlyphs, AppendsAtTheFirstZeroUntilTheRunEndsOrTheLineIsFull) {
  struct Case {
    const char* name;
    std::vector<uint32_t> start;
    std::vector<uint32_t> run;  // passed with its size as the bound
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"to an empty line", {}, {5, 6, 0}, {5, 6}},
      {"the run's 0 ends it", {7}, {5, 0, 6}, {7, 5}},
      {"22 codes take two of three", counting(22), {1, 2, 3}, concat(counting(22), {1, 2})},
      {"a full line takes nothing", counting(24), {1, 2}, counting(24)},
      {"an unended run stops at its bound", {9}, {1, 2, 3}, {9, 1, 2, 3}},
      {"after a 0 in the middle, at the first 0", {4, 0, 8}, {1}, {4, 1, 8}},
  };
  for (const Case& c : cases) {
    GlyphLine line = lineOf(c.start);
    // With {4, 0, 8} and the run {1}, the 1 replaces the 0 and the 8 behind it stays, giving {4,
    // 1, 8}: appending writes no new end mark.
    appendGlyphs(&line, c.run.data(), c.run.size());
    EXPECT_EQ(codesOf(line), padded(c.want)) << c.name;
  }
  // A run that ends the array it is held in without a 0 is read to its end.
  const uint32_t name[3] = {20, 21, 22};
  GlyphLine line{};
  appendGlyphs(&line, name);
  // Adds just the 30: the 0 after it ends the run, so the 31 is left out.
  appendGlyphs(&line, lineOf({30, 0, 31}));
  EXPECT_EQ(codesOf(line), padded({20, 21, 22, 30}));
}

// A digit d has the code d + 3, so 120 becomes 4, 5, 3. INT32_MIN is the hard case: its size,
// 2147483648, does not fit an int32_t, so a plain negation would overflow before the ten digits
// are taken.
TEST(AppendNumberGlyphs, AppendsDigitsMostSignificantFirstAndDropsTheSign) {
  struct Case {
    int32_t value;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {0, {3}},
      {120, {4, 5, 3}},
      {-5, {8}},
      {99999, {12, 12, 12, 12, 12}},
      // Numbers from scripts may have six digits; every digit is kept.
      {123456, {4, 5, 6, 7, 8, 9}},
      {INT32_MIN, {5, 4, 7, 10, 7, 11, 6, 9, 7, 11}},
  };
  for (const Case& c : cases) {
    // Starts with one code in the line, so the digits must go behind it and not to the front.
    GlyphLine line = lineOf({1});
    appendNumberGlyphs(&line, c.value);
    EXPECT_EQ(codesOf(line), padded(concat({1}, c.want))) << c.value;
  }
  // Two places are left for three digits: 1 and 2 go in as 4 and 5, and the final 0 is cut off.
  GlyphLine nearlyFull = lineOf(counting(22));
  appendNumberGlyphs(&nearlyFull, 120);
  EXPECT_EQ(codesOf(nearlyFull), concat(counting(22), {4, 5}));
}

TEST(DigitToGlyph, DigitsGiveCodes3To12AndAnythingElse0) {
  EXPECT_EQ(digitToGlyph(U'0'), 3u);
  EXPECT_EQ(digitToGlyph(U'7'), 10u);
  EXPECT_EQ(digitToGlyph(U'9'), 12u);
  // '/' and ':' are the direct neighbours of '0' and '9' and so test both ends of the range; the
  // last one is the full-width zero, which is not taken for a digit.
  for (char32_t c : {U'-', U'a', U' ', U'/', U':', U'\0', U'０'}) EXPECT_EQ(digitToGlyph(c), 0u);
}

using GlyphDrawing = BootedGame;

TEST_F(GlyphDrawing, GlyphIsCentredInItsBandAndAdvancesItsWidthPlusFour) {
  struct Case {
    float height;
    float drop;
  };
  // (20 - h) / 2 rounded half away from zero.
  const Case cases[] = {{14, 3}, {17, 2}, {16, 2}, {15, 3}, {20, 0}, {19, 1}, {22, -1}};
  for (const Case& c : cases) {
    h.graphics.clearLog();
    const GlyphRecord glyph{1, 0, 100, 200, 117, 200 + c.height};
    // The result is the advance, 17 wide plus 4, and not the new pen position. Heights 15 and 19
    // tell the rounding rule apart: 2.5 and 0.5 become 3 and 1, where rounding to even would give
    // 2 and 0.
    EXPECT_EQ(drawGlyphRecord(40, 300, glyph), 21.0f);
    ASSERT_EQ(h.graphics.draws.size(), 1u);
    const ScreenImage img = screenImage(h.graphics.draws[0], FONT_SHEET_SIZE);
    EXPECT_EQ(img.screen, (Rect4{40, 300 + c.drop, 57, 300 + c.drop + c.height})) << c.height;
    EXPECT_EQ(img.texel, (Rect4{100, 200, 117, 200 + c.height}));
    EXPECT_EQ(img.tint, 0xFFFFFFFFu);
    EXPECT_EQ(img.texture, g_fontTexture);
  }
}

// Where each drawable code of the line lands by the layout rule, with the
// table's own rectangles.
std::vector<Rect4> expectedLayout(float x, float y, const std::vector<uint32_t>& codes) {
  std::vector<Rect4> out;
  for (uint32_t code : codes) {
    // The index is not checked, so callers must leave out codes that are not in the table.
    const GlyphRecord& g = g_glyphTable[code];
    const float w = g.right - g.left, gh = g.bottom - g.top;
    const float top = roundHalfAway(y + roundHalfAway((20 - gh) / 2));
    // Only the drawn edge is rounded. The pen x keeps its fraction from glyph to glyph, so
    // rounding errors do not add up along the line.
    const float left = roundHalfAway(x);
    out.push_back({left, top, left + roundHalfAway(w), top + roundHalfAway(gh)});
    x += w + 4;
  }
  return out;
}

// Keeps the draw order and leaves out draws with other textures, so the pieces of a box frame do
// not get into the text comparison.
std::vector<Rect4> drawnFontRects(const platform::RecordingGraphics& g) {
  std::vector<Rect4> out;
  for (const ScreenImage& img : screenImages(g, FONT_SHEET_SIZE))
    if (img.texture == g_fontTexture) out.push_back(img.screen);
  return out;
}

TEST_F(GlyphDrawing, LineSkipsCodesOutsideTheTableWithoutMovingThePen) {
  const GlyphLine line = lineOf({13, 0, 3, 829, 828, 4000000000u, 1});
  const std::vector<uint32_t> drawn = {13, 3, 828, 1};
  // The expected end is the pen after the last drawn glyph, its gap of 4 included; the skipped
  // codes 0, 829 and 4000000000 add nothing.
  float end = 15;
  for (uint32_t c : drawn) end += g_glyphTable[c].right - g_glyphTable[c].left + 4;
  EXPECT_FLOAT_EQ(drawGlyphLine(15, 50, line), end);
  EXPECT_EQ(drawnFontRects(h.graphics), expectedLayout(15, 50, drawn));

  h.graphics.clearLog();
  // Same line, but this form stops at the first 0, so the 13 alone is drawn.
  drawGlyphLineToEnd(15, 50, line);
  EXPECT_EQ(drawnFontRects(h.graphics), expectedLayout(15, 50, {13}));
}

TEST_F(GlyphDrawing, ThreeLineBoxDrawsItsFrameAndLines28PixelsApart) {
  MessageWindowWork w{};
  w.y = 366;
  w.tint = 0x64FFFFFF;
  w.frameStyle = 0;
  w.shownLines[0] = lineOf({13, 14, 15});
  w.shownLines[1] = lineOf({16, 0, 17});  // the 0 does not end the line here
  w.shownLines[2] = lineOf(counting(24));
  drawMessageBox3(&w);
  const std::vector<ScreenImage> all = screenImages(h.graphics, 2048);
  // The frame comes first: four border strips, then the inside at index 4, then the glyphs.
  ASSERT_GE(all.size(), 5u);
  // The frame centred: 512 wide at x 64, its inside tinted.
  EXPECT_EQ(all[0].screen, (Rect4{64, 366, 576, 368}));
  EXPECT_EQ(all[0].texel, (Rect4{1, 498, 513, 500}));
  EXPECT_EQ(all[4].screen, (Rect4{66, 368, 574, 460}));
  EXPECT_EQ(all[4].tint, 0x64FFFFFFu);
  // Text starts 16 right of the frame's left edge and 8 below its top: 64 + 16 = 80 and 366 + 8 =
  // 374.
  std::vector<Rect4> want = expectedLayout(80, 374, {13, 14, 15});
  for (const Rect4& r : expectedLayout(80, 402, {16, 17})) want.push_back(r);
  for (const Rect4& r : expectedLayout(80, 430, counting(24))) want.push_back(r);
  EXPECT_EQ(drawnFontRects(h.graphics), want);

  // Style 1: the menu frame, here opaque.
  h.graphics.clearLog();
  w.frameStyle = 1;
  w.tint = 0xFFFFFFFF;
  w.y = 192;
  drawMessageBox3(&w);
  const ScreenImage first = screenImage(h.graphics.draws[0], 2048);
  EXPECT_EQ(first.texel, (Rect4{1535, 409, 2047, 411}));
  EXPECT_EQ(first.screen, (Rect4{64, 192, 576, 194}));
  EXPECT_EQ(screenImage(h.graphics.draws[4], 2048).tint, 0xFFFFFFFFu);
}

TEST_F(GlyphDrawing, OneLineBoxIsTranslucentAndStopsAtTheEndCode) {
  drawMessageBox1(120, lineOf({20, 21, 0, 22}));
  const std::vector<ScreenImage> all = screenImages(h.graphics, 2048);
  // Five frame pieces and two glyphs: unlike in the three-line box, the 22 behind the 0 is not
  // drawn.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[0].texel, (Rect4{1, 498, 513, 500}));
  EXPECT_EQ(all[0].screen, (Rect4{64, 120, 576, 122}));
  EXPECT_EQ(all[4].tint, 0x64FFFFFFu);
  EXPECT_EQ(drawnFontRects(h.graphics), expectedLayout(80, 128, {20, 21}));
}

}  // namespace
