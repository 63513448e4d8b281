#include "render/glyph_codes.h"

#include <gtest/gtest.h>

#include "render/glyph_table.h"

// The compiled list and table agree with the fixed codes of the digits.
static_assert(glyphs::codeOf(U'0') == 3 && glyphs::codeOf(U'9') == 12);
static_assert(glyphs::codesOf(U"10") == std::array<uint32_t, 2>{4, 3});

TEST(GlyphTable, RecordsCarryTheirCodeAndListedCharacter) {
  for (uint32_t code = 0; code < GLYPH_COUNT; ++code) EXPECT_EQ(g_glyphTable[code].code, code);
  for (const glyphs::GlyphChar& g : glyphs::kGlyphChars)
    EXPECT_EQ(g_glyphTable[g.code].character, static_cast<uint32_t>(g.character));
}
