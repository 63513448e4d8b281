// The glyph table and the glyph part of the font sheet, made together from
// the glyph list and the font; and the game's compiled glyph sources:
// glyph_chars.inc (character to code, for compile-time texts) and
// glyph_table.cpp (g_glyphTable, the rectangles on the font sheet).
#pragma once

#include <string>
#include <vector>

#include "font_render.h"
#include "glyph_list.h"

namespace databuild {

inline constexpr int kFontSheetSize = 1024;
inline constexpr int kGlyphAreaHeight = 543;  // the picture starts at this row
inline constexpr int kGlyphPixelSize = 16;    // the font's pixel size on the sheet
inline constexpr uint32_t kGlyphRecords = 829;

struct GlyphBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct GlyphSheet {
  std::vector<GlyphBox> boxes;  // index = code, kGlyphRecords entries
  Coverage ink;                 // kFontSheetSize x kGlyphAreaHeight
};

// Renders every listed glyph and lays the boxes out on the sheet, in code
// order, rows top to bottom. Each box is the glyph's ink horizontally
// (digits 8 wide, centred, except a narrower 1) and vertically the smallest
// height whose centring in the text band keeps the baseline of every glyph
// on one line. Record 0 is a dummy texel, a listed blank an empty box of
// its advance. False with a message when the font lacks a character or the
// glyphs do not fit above the picture.
bool layoutGlyphs(const GlyphList& list, const std::string& fontPath, GlyphSheet& out,
                  std::string& error);

bool writeGlyphSources(const GlyphList& list, const std::vector<GlyphBox>& boxes,
                       const std::string& dir, std::string& error);

}  // namespace databuild
