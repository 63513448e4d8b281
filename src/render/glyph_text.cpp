/*
 * Builds zero-ended lines of glyph codes and draws them from the font sheet. Appending looks for
 * the line's end anew on each call, so runs and numbers can be chained on a line that began
 * zero-filled. Drawing goes down to drawGlyphRecord, whose returned advance moves the pen in the
 * line loops. The box functions draw their frame first and place the text from the x it returns.
 */
#include "render/glyph_text.h"

#include <cstdio>

#include "render/glyph_table.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

constexpr float GLYPH_BAND_HEIGHT = 20.0f;
constexpr float GLYPH_GAP = 4.0f;
constexpr float BOX_TEXT_DX = 16.0f;
constexpr float BOX_TEXT_DY = 8.0f;

uint32_t lineLength(const GlyphLine& line) {
  uint32_t n = 0;
  while (n < MESSAGE_LINE_GLYPHS && line.codes[n] != 0) ++n;
  return n;
}

const float* frameOfStyle(uint32_t style) {
  return MESSAGE_FRAME_RECTS[style == MESSAGE_FRAME_MENU ? 1 : 0];
}

}  // namespace

// Codes that do not fit are dropped silently: a line holding 22 takes two of a five-code run.
void appendGlyphs(GlyphLine* line, const uint32_t* codes, size_t count) {
  uint32_t at = lineLength(*line);
  for (size_t i = 0; i < count && at < MESSAGE_LINE_GLYPHS && codes[i] != 0; ++i)
    line->codes[at++] = codes[i];
}

uint32_t digitToGlyph(char32_t c) {
  return (c >= U'0' && c <= U'9') ? static_cast<uint32_t>(c - U'0') + 3 : 0;
}

void appendNumberGlyphs(GlyphLine* line, int32_t value) {
  // Room for any 32-bit value with its sign.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  uint32_t codes[sizeof text] = {};
  size_t n = 0;
  for (const char* p = text; *p; ++p) {
    uint32_t code = digitToGlyph(static_cast<char32_t>(*p));
    // A 0 stored here would end the run in appendGlyphs and lose the digits; -120 becomes 4, 5, 3.
    if (code) codes[n++] = code;  // a minus sign appends nothing
  }
  appendGlyphs(line, codes, n);
}

// Doubles as the bounds check for g_glyphTable, turning away the end code 0 and
// GLYPH_CODE_MISSING.
bool isDrawableGlyph(uint32_t code) { return code >= 1 && code < GLYPH_COUNT; }

float drawGlyph(float x, float y, uint32_t code) {
  if (!isDrawableGlyph(code)) return 0.0f;
  return drawGlyphRecord(x, y, g_glyphTable[code]);
}

float drawGlyphRecord(float x, float y, const GlyphRecord& g) {
  const float rect[4] = {g.left, g.top, g.right, g.bottom};
  const float w = g.right - g.left, h = g.bottom - g.top;
  // Keeps the offset on whole pixels: a height of 17 gives 1.5, rounded to 2. A glyph taller than
  // 20 gives a negative offset.
  const float dy = roundHalfAway((GLYPH_BAND_HEIGHT - h) / 2.0f);
  drawImage(x, y + dy, rect, FONT_SHEET_SIZE, FONT_SHEET_SIZE, 0xFFFFFFFF, g_fontTexture);
  return w + GLYPH_GAP;
}

float drawGlyphLine(float x, float y, const GlyphLine& line) {
  // Reads all 24 codes, so drawable codes after a 0 still appear.
  for (uint32_t code : line.codes)
    if (isDrawableGlyph(code)) x += drawGlyph(x, y, code);
  return x;
}

float drawGlyphLineToEnd(float x, float y, const GlyphLine& line) {
  for (uint32_t code : line.codes) {
    if (!isDrawableGlyph(code)) break;
    x += drawGlyph(x, y, code);
  }
  return x;
}

void drawMessageBox3(const MessageWindowWork* window) {
  const float x = drawTintedFrameCentredX(window->y, frameOfStyle(window->frameStyle), UI_SHEET_SIZE,
                                          UI_SHEET_SIZE, window->tint, g_uiAtlas);
  // Rows start 8, 36 and 64 pixels below the frame's top; an empty line leaves its row blank.
  for (int i = 0; i < MESSAGE_SHOWN_LINES; ++i)
    drawGlyphLine(x + BOX_TEXT_DX, window->y + BOX_TEXT_DY + GLYPH_LINE_SPACING * static_cast<float>(i),
                  window->shownLines[i]);
}

void drawMessageBox1(float y, const GlyphLine& line) {
  const float x = drawTintedFrameCentredX(y, MESSAGE_FRAME_RECTS[0], UI_SHEET_SIZE, UI_SHEET_SIZE,
                                          MESSAGE_BOX1_TINT, g_uiAtlas);
  drawGlyphLineToEnd(x + BOX_TEXT_DX, y + BOX_TEXT_DY, line);
}
