// Writes the game's compiled glyph sources from the glyph list:
// glyph_chars.inc (character to code, for compile-time texts) and
// glyph_table.cpp (g_glyphTable, the rectangles on the font sheet).
#pragma once

#include <string>

#include "glyph_list.h"

namespace databuild {

struct GlyphBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// The glyph rectangles on the font sheet, index = code (829 entries).
std::vector<GlyphBox> layoutGlyphs(const GlyphList& list);

bool writeGlyphSources(const GlyphList& list, const std::vector<GlyphBox>& boxes,
                       const std::string& dir, std::string& error);

}  // namespace databuild
