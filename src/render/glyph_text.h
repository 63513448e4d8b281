// Glyph text: every text the game writes is a line of glyph codes, indices
// into g_glyphTable, drawn glyph by glyph from the font sheet. Lines are
// built by appending runs of codes and numbers to a zero-filled line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int MESSAGE_LINE_GLYPHS = 24;
// The font sheet's size in texels.
inline constexpr float FONT_SHEET_SIZE = 1024.0f;
// Lines of a box lie this far apart.
inline constexpr float GLYPH_LINE_SPACING = 28.0f;

// 24 codes; the line ends at its first 0, a full line has no end code.
struct GlyphLine {
  uint32_t codes[MESSAGE_LINE_GLYPHS];
};

// Appends codes, starting at the line's first 0, until a code 0, `count`
// codes or a full line, whichever comes first. No end code is written.
void appendGlyphs(GlyphLine* line, const uint32_t* codes, size_t count);
// A run held in an array (also an unended one that fills it).
template <size_t N>
void appendGlyphs(GlyphLine* line, const uint32_t (&codes)[N]) {
  appendGlyphs(line, codes, N);
}
template <size_t N>
void appendGlyphs(GlyphLine* line, const std::array<uint32_t, N>& codes) {
  appendGlyphs(line, codes.data(), N);
}
inline void appendGlyphs(GlyphLine* line, const GlyphLine& run) {
  appendGlyphs(line, run.codes, MESSAGE_LINE_GLYPHS);
}
// '0'..'9' give the digit glyphs 3..12; any other character gives 0.
uint32_t digitToGlyph(char32_t c);
// The decimal digits of the value, most significant first; a minus sign
// appends nothing.
void appendNumberGlyphs(GlyphLine* line, int32_t value);

struct GlyphRecord;

// True for the codes that name a drawable glyph (1..828).
bool isDrawableGlyph(uint32_t code);
// Draws a glyph's rectangle from the font sheet with its pen at (x, y), y the
// top of a 20-pixel band the glyph is centred in; returns the pen's advance
// (width + 4).
float drawGlyphRecord(float x, float y, const GlyphRecord& glyph);
// The same for a drawable code of g_glyphTable; other codes draw nothing and
// give 0.
float drawGlyph(float x, float y, uint32_t code);
// The whole line; codes that are not drawable are skipped without moving
// the pen. Returns the pen's x after the line.
float drawGlyphLine(float x, float y, const GlyphLine& line);
// Stops at the first code that is not drawable (the line's end code).
float drawGlyphLineToEnd(float x, float y, const GlyphLine& line);

// The two message-box frames on the interface sheet, by frame style (both
// 512 x 96).
inline constexpr float MESSAGE_FRAME_RECTS[2][4] = {{1, 498, 513, 594}, {1535, 409, 2047, 505}};
inline constexpr uint32_t MESSAGE_BOX1_TINT = 0x64FFFFFF;

struct MessageWindowWork;
// The message window's frame and its three shown lines.
void drawMessageBox3(const MessageWindowWork* window);
// A one-line box in frame style 0, translucent inside, at screen y.
void drawMessageBox1(float y, const GlyphLine& line);
