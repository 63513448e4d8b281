// The glyph table: one record per glyph code, naming the glyph's texel
// rectangle on the font sheet. The table is generated with the font sheet by
// the data builder from data/font/glyphs.txt and compiled into the game.
#pragma once

#include <cstdint>

inline constexpr uint32_t GLYPH_COUNT = 829;

struct GlyphRecord {
  uint32_t code;       // equal to the record's index
  uint32_t character;  // the Unicode character the glyph shows; not read by the game
  float left, top, right, bottom;
};

extern const GlyphRecord g_glyphTable[GLYPH_COUNT];
