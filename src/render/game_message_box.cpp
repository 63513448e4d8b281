/*
 * Decodes UTF-8 text into glyph codes, then measures, wraps and draws them in one pass inside a
 * message frame, keeping no layout between calls. A line can break between any two glyphs, not
 * just at blanks, and a newline in the text is a gap that starts no new line.
 */
#include "render/game_message_box.h"

#include "core/shell.h"
#include "render/device.h"
#include "render/glyph_codes.h"
#include "render/glyph_table.h"
#include "render/glyph_text.h"
#include "render/menu_widgets.h"
#include "render/resources.h"

namespace {

constexpr float BOX_Y = (480.0f - 96.0f) / 2.0f;
constexpr float TEXT_DX = 16.0f, TEXT_DY = 8.0f;
constexpr float TEXT_WIDTH = 512.0f - 2.0f * TEXT_DX;
constexpr float GAP_WIDTH = 8.0f;  // a blank, or a character without a glyph
constexpr int LINES_MAX = 3;
constexpr uint32_t OPAQUE = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at p; a malformed byte gives U+FFFD and moves one.
char32_t nextCharacter(const unsigned char*& p) {
  const unsigned char b = *p++;
  if (b < 0x80) return b;
  // Continuation bytes after the lead byte; -1 marks 0x80 to 0xBF, which cannot lead.
  int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0) return U'\uFFFD';
  // Keeps the lead byte's payload bits: E3 83 AB gives 3, then 0xC3, then 0x30EB.
  char32_t c = b & (0x3F >> more);
  for (int i = 0; i < more; ++i, ++p) {
    // p stays on the byte that broke the sequence, so the text's ending 0 is not stepped over.
    if ((*p & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (*p & 0x3F);
  }
  return c;
}

// Same width plus 4 as drawGlyphRecord returns, but known before drawing, so the line can break
// first.
float advanceOf(uint32_t code) {
  if (!isDrawableGlyph(code)) return GAP_WIDTH;
  const GlyphRecord& g = g_glyphTable[code];
  return g.right - g.left + 4.0f;
}

}  // namespace

std::vector<uint32_t> glyphCodesOfUtf8(const char* textUtf8) {
  std::vector<uint32_t> codes;
  for (auto p = reinterpret_cast<const unsigned char*>(textUtf8 ? textUtf8 : ""); *p;) {
    const char32_t c = nextCharacter(p);
    if (c == U' ' || c == U'\t' || c == U'\n') {
      codes.push_back(GLYPH_CODE_BLANK);
      continue;
    }
    const uint32_t code = glyphs::findCodeOf(c);
    // findCodeOf gives 0 for an unlisted character, which would otherwise read as a blank.
    codes.push_back(code ? code : GLYPH_CODE_MISSING);
  }
  return codes;
}

int canDrawGameMessageBox() { return g_device && g_uiAtlas && g_fontTexture ? 1 : 0; }

void drawGameMessageBox(const char* textUtf8) {
  if (!canDrawGameMessageBox()) return;
  const float x = drawTintedFrameCentredX(BOX_Y, MESSAGE_FRAME_RECTS[0], UI_SHEET_SIZE,
                                          UI_SHEET_SIZE, OPAQUE, g_uiAtlas);
  float pen = 0.0f;
  int line = 0;
  for (uint32_t code : glyphCodesOfUtf8(textUtf8)) {
    const float advance = advanceOf(code);
    // A line has 480 pixels: twenty advances of 24 fit exactly and the next wraps. The pen test
    // keeps an over-wide glyph from leaving an empty line.
    if (pen + advance > TEXT_WIDTH && pen > 0.0f) {
      // Text past the third line is dropped; the prompt is still drawn.
      if (++line == LINES_MAX) break;
      pen = 0.0f;
    }
    if (isDrawableGlyph(code))
      drawGlyph(x + TEXT_DX + pen, BOX_Y + TEXT_DY + GLYPH_LINE_SPACING * static_cast<float>(line),
                code);
    pen += advance;
  }
  // The prompt: the menu cursor in the bottom right corner.
  drawUiImage(x + 512.0f - TEXT_DX - (MENU_CURSOR_RECT[2] - MENU_CURSOR_RECT[0]),
              BOX_Y + 96.0f - TEXT_DY - (MENU_CURSOR_RECT[3] - MENU_CURSOR_RECT[1]),
              MENU_CURSOR_RECT);
}

void registerMessageBoxHooks(ShellHooks& hooks) {
  hooks.canDrawMessageBox = canDrawGameMessageBox;
  hooks.drawMessageBox = drawGameMessageBox;
}
